#!/usr/bin/env bash
# check-names.sh: checks the names of the project's own C++ against .clang-tidy (README,
# Conventions) with clang-tidy's readability-identifier-naming, and fails on any name out of
# style. Every source of the project that the release tree (build-release), the Windows tree
# (build-win64) and the browser edition's (build-web) compile is read with its tree's compile
# commands, and with it the project's headers it includes; the cross trees' commands are given
# to clang with their target, MinGW's C++ library and emscripten's system root. Runs after the
# three trees are built: their generated headers are included.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
command -v run-clang-tidy >/dev/null || fail "run-clang-tidy is missing (setup.sh test installs it)"
own="^$root/(batch|bench|cli|convert|image|platform|tests|tools|ui|web)/"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The search path of MinGW's C++ library, which clang does not find by itself; the compiler's
# own headers (the intrinsics) stay clang's.
mingw_includes=$(x86_64-w64-mingw32-g++-posix -E -x c++ -v - </dev/null 2>&1 |
  sed -n '/<\.\.\.> search starts/,/End of search/s/^ \(.*c++.*\)$/\1/p')
# What em++ gives its clang, but the code generator's options.
emscripten_flags=$(emcc --cflags)

for tree in release win64 web; do
  [ -f "build-$tree/compile_commands.json" ] ||
    fail "build-$tree has no compile commands: build it first (scripts/test.sh does)"
  mkdir "$work/$tree"
  TREE=$tree OWN=$own ROOT=$root MINGW=$mingw_includes EMSCRIPTEN=$emscripten_flags \
    python3 - "build-$tree/compile_commands.json" "$work/$tree/compile_commands.json" <<'END'
import json, os, re, shlex, sys

tree, own = os.environ["TREE"], re.compile(os.environ["OWN"])
entries = []
for entry in json.load(open(sys.argv[1])):
    if not own.match(entry["file"]):
        continue
    argv = entry.get("arguments") or shlex.split(entry["command"])
    # The response files (the include paths) written out, as clang-tidy reads none.
    expanded = []
    for arg in argv:
        if arg.startswith("@"):
            with open(os.path.join(entry["directory"], arg[1:])) as rsp:
                expanded += shlex.split(rsp.read())
        else:
            expanded.append(arg)
    argv = expanded
    if tree == "win64":
        argv = ["clang++", "--target=x86_64-w64-mingw32", "-nostdinc++"] + [
            a for d in os.environ["MINGW"].split("\n") if d for a in ("-isystem", d)] + argv[1:]
    elif tree == "web":
        flags, keep = shlex.split(os.environ["EMSCRIPTEN"]), []
        i = 0
        while i < len(flags):
            if flags[i] == "-mllvm":
                i += 2
                continue
            keep.append(flags[i])
            i += 1
        argv = ["clang++"] + keep + argv[1:]
    entries.append({"directory": entry["directory"], "file": entry["file"], "arguments": argv})
root = os.environ["ROOT"]
if tree == "release":
    # The fuzz target, which its own script builds (tools/fuzz_image/run.sh), with its flags.
    entries.append({"directory": root, "file": root + "/tools/fuzz_image/fuzz_image.cpp",
                    "arguments": ["clang++", "-std=c++20", "-I" + root, "-c",
                                  root + "/tools/fuzz_image/fuzz_image.cpp"]})
if tree == "win64":
    # The window's benchmark, which only the 32-bit tree builds: with the window's own flags.
    bench, window = root + "/bench/window_batch_win32.cpp", root + "/ui/win32/main.cpp"
    for entry in list(entries):
        if entry["file"] == window:
            entries.append({"directory": entry["directory"], "file": bench,
                            "arguments": [bench if a == window else a for a in entry["arguments"]]})
json.dump(entries, open(sys.argv[2], "w"), indent=1)
END
  python3 -c 'import json, sys; print("\n".join(e["file"] for e in json.load(open(sys.argv[1]))))' \
    "$work/$tree/compile_commands.json" >>"$work/checked"
done

# Every source of the project is read by one tree at least: a new one no tree builds is not
# left unchecked.
# Not the layout compiler's probe, which its test builds against the tables of a fixture
# whose controls and handlers are named as the windows' are (tests/ui/layouts).
echo "$root/tests/ui/layouts/bindings_probe.cpp" >>"$work/checked"
unchecked=$(git ls-files '*.cpp' | sed "s|^|$root/|" | grep -vxF -f "$work/checked" || true)
[ -z "$unchecked" ] || fail "no tree compiles these sources, so their names go unchecked: $unchecked"

for tree in release win64 web; do
  echo "check-names: build-$tree"
  run-clang-tidy -quiet -j "$(nproc)" -p "$work/$tree" -header-filter "$own" "$own" >"$work/$tree.log" 2>&1 || {
    sed "s/\x1b\[[0-9;]*m//g" "$work/$tree.log" | grep -E "(error|warning):" | sort -u >&2
    fail "names out of style (README, Conventions) in the sources of build-$tree"
  }
done
echo "check-names: every name follows the conventions"
