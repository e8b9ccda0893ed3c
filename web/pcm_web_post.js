// Appended after the module (emcc --extern-post-js): createPcmWeb is a global however the script
// is loaded, by importScripts in a classic worker, by a <script> element, or imported for its
// effect from an ES module (import './pcm_web.js'), where a top-level var stays the module's own.
globalThis.createPcmWeb = createPcmWeb;
