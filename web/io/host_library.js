/**
 * The C++ file backend's door to the page's files (platform/file_web.cpp): each function passes
 * heap pointers, lengths and UTF-8 strings to the synchronous object globalThis.pcmHost that the
 * conversion worker installs (web/io/convert_worker.js), and turns its answers into ints
 * and structs. A negative int is -code, a Windows file-system code. pcmHost never throws; should
 * it fail anyway, the call answers an I/O error rather than let a JavaScript exception unwind
 * through the engine's frames, and closeInput and discard stay quiet.
 *
 * Below them, the few system calls that libc++'s std::filesystem makes in the engine's shared
 * code (is_directory, file_size, weakly_canonical, current_path), answered from the same host so
 * that they see the same tree (/in/<k>/..., /out/, and / for downloads); emscripten's own file
 * system is not linked in.
 */
mergeInto(LibraryManager.library, {
  // The host's answer to name(...args), or undefined where it threw (then reported once on the
  // console, for whoever debugs the page).
  $pcmHostCall: function(name, args) {
    try {
      return globalThis.pcmHost[name].apply(globalThis.pcmHost, args);
    } catch (e) {
      console.error('pcmHost.' + name + ' threw', e);
      return undefined;
    }
  },

  // A failure the host did not put in a code: "I/O error 31", a device's failure.
  $pcmHostFailed__deps: ['$pcmWindowsCode'],
  $pcmHostFailed: function() {
    return pcmWindowsCode.genFailure;
  },

  // The answer of pcmHost as an int: n >= 0, or -code.
  $pcmHostInt__deps: ['$pcmHostFailed'],
  $pcmHostInt: function(answer) {
    return typeof answer === 'number' && isFinite(answer) ? answer | 0 : -pcmHostFailed();
  },

  // int pcm_host_stat(const char* path, PcmHostStat* out): 0 with out filled ({int32 type:
  // 0 none, 1 file, 2 folder; double size, volume, index}), or -code.
  pcm_host_stat__deps: ['$pcmHostCall', '$pcmHostFailed'],
  pcm_host_stat: function(path, out) {
    var r = pcmHostCall('stat', [UTF8ToString(path)]);
    if (!r || typeof r !== 'object') return -pcmHostFailed();
    if (r.error) return -(r.error | 0);
    var type = r.type === 'file' ? 1 : r.type === 'dir' ? 2 : 0;
    HEAP32[out >> 2] = type;
    HEAPF64[(out + 8) >> 3] = +r.size || 0;
    HEAPF64[(out + 16) >> 3] = +r.volume || 0;
    HEAPF64[(out + 24) >> 3] = +r.index || 0;
    return 0;
  },

  // int pcm_host_list(const char* folder, char** out, size_t* length): 0 with *out a malloc'd
  // block of entries, each a type letter ('f' file, 'd' folder, 'o' other), the name in UTF-8
  // and a NUL, *length its bytes; or -code.
  pcm_host_list__deps: ['$pcmHostCall', '$pcmHostFailed', '$pcmWindowsCode', 'malloc'],
  pcm_host_list: function(folder, out, length) {
    var r = pcmHostCall('list', [UTF8ToString(folder)]);
    if (!r || typeof r !== 'object') return -pcmHostFailed();
    if (!Array.isArray(r)) return -((r.error | 0) || pcmHostFailed());
    var bytes = 0;
    for (var i = 0; i < r.length; ++i) bytes += 2 + lengthBytesUTF8(String(r[i].name));
    var block = _malloc(bytes + 1);
    if (!block) return -pcmWindowsCode.notEnoughMemory;
    var at = block;
    for (var i = 0; i < r.length; ++i) {
      var name = String(r[i].name);
      HEAPU8[at++] = r[i].type === 'file' ? 102 : r[i].type === 'dir' ? 100 : 111;
      stringToUTF8(name, at, lengthBytesUTF8(name) + 1);
      at += lengthBytesUTF8(name) + 1;
    }
    HEAPU32[out >> 2] = block;
    HEAPU32[length >> 2] = bytes;
    return 0;
  },

  // int pcm_host_open_input(const char* path, int random): fd > 0, or -code. A random one is
  // read only by pcm_host_read_at.
  pcm_host_open_input__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_open_input: function(path, random) {
    return pcmHostInt(pcmHostCall('openInput', [UTF8ToString(path), !!random]));
  },

  // int pcm_host_read(int fd, uint8_t* buffer, size_t count): the bytes read, fewer only at the
  // end, or -code.
  pcm_host_read__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_read: function(fd, buffer, count) {
    return pcmHostInt(pcmHostCall('read', [fd, HEAPU8, buffer, count >>> 0]));
  },

  // int pcm_host_read_at(int fd, uint8_t* buffer, size_t count, double offset): the bytes
  // read from offset on, fewer only at the end, or -code.
  pcm_host_read_at__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_read_at: function(fd, buffer, count, offset) {
    return pcmHostInt(pcmHostCall('readAt', [fd, HEAPU8, buffer, count >>> 0, offset]));
  },

  pcm_host_close_input__deps: ['$pcmHostCall'],
  pcm_host_close_input: function(fd) {
    pcmHostCall('closeInput', [fd]);
  },

  // int pcm_host_create_output(const char* path): fd > 0, or -code.
  pcm_host_create_output__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_create_output: function(path) {
    return pcmHostInt(pcmHostCall('createOutput', [UTF8ToString(path)]));
  },

  // int pcm_host_write(int fd, const uint8_t* data, size_t count): 0, or -code.
  pcm_host_write__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_write: function(fd, data, count) {
    return pcmHostInt(pcmHostCall('write', [fd, HEAPU8, data, count >>> 0]));
  },

  // int pcm_host_takes_crc(int fd): 1 where the host wants the output's CRC-32 at the commit (a
  // download that may go into a zip), else 0.
  pcm_host_takes_crc__deps: ['$pcmHostCall'],
  pcm_host_takes_crc: function(fd) {
    return pcmHostCall('takesCrc', [fd]) ? 1 : 0;
  },

  // int pcm_host_commit(int fd, int keep, uint32_t crc): 0, or -code (-80 where keep and the
  // name is taken); crc is the CRC-32 of the bytes written, for a zip of the downloads.
  pcm_host_commit__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_commit: function(fd, keep, crc) {
    return pcmHostInt(pcmHostCall('commit', [fd, !!keep, crc >>> 0]));
  },

  pcm_host_discard__deps: ['$pcmHostCall'],
  pcm_host_discard: function(fd) {
    pcmHostCall('discard', [fd]);
  },

  // int pcm_host_identity(const char* path, double* volume, double* index): 1 with both filled,
  // or 0 where the path names nothing.
  pcm_host_identity__deps: ['$pcmHostCall'],
  pcm_host_identity: function(path, volume, index) {
    var r = pcmHostCall('identityOf', [UTF8ToString(path)]);
    if (!r || typeof r !== 'object') return 0;
    HEAPF64[volume >> 3] = +r.volume || 0;
    HEAPF64[index >> 3] = +r.index || 0;
    return 1;
  },

  // int pcm_host_check_folder(const char* folder): 0, or -code.
  pcm_host_check_folder__deps: ['$pcmHostCall', '$pcmHostInt'],
  pcm_host_check_folder: function(folder) {
    var r = pcmHostInt(pcmHostCall('checkFolder', [UTF8ToString(folder)]));
    return r > 0 ? 0 : r;
  },

  // The system calls of std::filesystem, over pcmHost.stat. A name is a file or a folder, with
  // its identity as device and inode, or nothing (ENOENT); there are no links.
  $pcmHostStatErrno__deps: ['$pcmHostCall', '$pcmWindowsCode'],
  $pcmHostStatErrno: function(path) {
    var r = pcmHostCall('stat', [path]);
    if (!r || typeof r !== 'object') return {{{ cDefine('EIO') }}};
    if (r.error) {
      var code = r.error | 0;
      var codes = pcmWindowsCode;
      if (code === codes.fileNotFound || code === codes.pathNotFound) return {{{ cDefine('ENOENT') }}};
      if (code === codes.accessDenied) return {{{ cDefine('EACCES') }}};
      if (code === codes.filenameTooLong) return {{{ cDefine('ENAMETOOLONG') }}};
      return {{{ cDefine('EIO') }}};
    }
    if (r.type !== 'file' && r.type !== 'dir') return {{{ cDefine('ENOENT') }}};
    return r;
  },
  $pcmHostFillStat__deps: ['$pcmHostStatErrno'],
  $pcmHostFillStat: function(path, buf) {
    var r = pcmHostStatErrno(path);
    if (typeof r === 'number') return -r;
    var mode = r.type === 'dir' ? {{{ cDefine('S_IFDIR') }}} | 0x1ed : {{{ cDefine('S_IFREG') }}} | 0x1a4;
    var size = +r.size || 0, dev = (+r.volume || 0) >>> 0, ino = +r.index || 0;
    for (var i = 0; i < {{{ C_STRUCTS.stat.__size__ }}}; ++i) HEAPU8[buf + i] = 0;
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_dev, 'dev', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.__st_ino_truncated, 'ino', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_mode, 'mode', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_nlink, '1', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_size, 'size', 'i64') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_blksize, '4096', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_blocks, 'Math.ceil(size / 512)', 'i32') }}};
    {{{ makeSetValue('buf', C_STRUCTS.stat.st_ino, 'ino', 'i64') }}};
    return 0;
  },
  // Relative names are from the engine's current folder, /.
  $pcmHostAbsolute: function(path) {
    return path.charAt(0) === '/' ? path : '/' + path;
  },
  __syscall_stat64__deps: ['$pcmHostFillStat', '$pcmHostAbsolute'],
  __syscall_stat64: function(path, buf) {
    return pcmHostFillStat(pcmHostAbsolute(UTF8ToString(path)), buf);
  },
  __syscall_lstat64__deps: ['$pcmHostFillStat', '$pcmHostAbsolute'],
  __syscall_lstat64: function(path, buf) {
    return pcmHostFillStat(pcmHostAbsolute(UTF8ToString(path)), buf);
  },
  __syscall_fstatat64__deps: ['$pcmHostFillStat', '$pcmHostAbsolute'],
  __syscall_fstatat64: function(dirfd, path, buf, flags) {
    path = UTF8ToString(path);
    // Only names from the current folder: the engine opens no folder descriptors here.
    if (path.charAt(0) !== '/' && dirfd !== {{{ cDefine('AT_FDCWD') }}}) {
      return -{{{ cDefine('EBADF') }}};
    }
    return pcmHostFillStat(pcmHostAbsolute(path), buf);
  },
  // No name is a link: EINVAL for what exists, as for any file that is not one.
  __syscall_readlink__deps: ['$pcmHostStatErrno', '$pcmHostAbsolute'],
  __syscall_readlink: function(path, buf, bufsize) {
    var r = pcmHostStatErrno(pcmHostAbsolute(UTF8ToString(path)));
    return typeof r === 'number' ? -r : -{{{ cDefine('EINVAL') }}};
  },
  __syscall_readlinkat__deps: ['$pcmHostStatErrno', '$pcmHostAbsolute'],
  __syscall_readlinkat: function(dirfd, path, buf, bufsize) {
    var r = pcmHostStatErrno(pcmHostAbsolute(UTF8ToString(path)));
    return typeof r === 'number' ? -r : -{{{ cDefine('EINVAL') }}};
  },
  __syscall_getcwd: function(buf, size) {
    if (size < 2) return -{{{ cDefine('ERANGE') }}};
    HEAPU8[buf] = 47;  // '/'
    HEAPU8[buf + 1] = 0;
    return buf;
  },
});
