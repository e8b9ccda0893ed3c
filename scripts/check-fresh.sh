#!/usr/bin/env bash
# check-fresh.sh: a newcomer's first day, which CI cannot show, as its machines carry a newer
# Node.js and a UTF-8 locale: makes a minimal Debian 12 with debootstrap (git and the CA
# certificates added, nothing else), clones the project's last commit into it and runs the
# README's two commands there exactly as written, as root, with no LANG and no DISPLAY. Prints
# each one's time and result and the first failure; their whole output stays in
# build-fresh/. About a quarter of an hour; not part of the test command. The fresh system
# is removed at the end, whatever the outcome.
# shellcheck source=scripts/lib.sh
source "$(dirname "$0")/lib.sh"
setup fresh

logs="$root/build-fresh"
# As the kernel lists mount points and processes' roots: without symbolic links.
target=$(realpath -m "$logs/bookworm")
mkdir -p "$logs"
# One check at a time in a checkout: another's start would end this one's processes and remove
# its root.
exec 9>"$logs/lock"
flock -n 9 || fail "another check-fresh.sh is running in this checkout"
# A run that was stopped halfway may have left one behind, still mounted.
fresh_remove "$target"
trap 'fresh_remove "$target" || exit 1' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
fresh_make "$target" --include=git,ca-certificates
# What the tests use besides: a virtual display's shared memory, Chromium's; FUSE is /dev/fuse.
mount --bind /dev/shm "$target/dev/shm"

# This machine reaches Debian's archive and the npm registry only through its own apt sources
# and a proxy that signs with its own certificate authorities: the fresh system gets both, or
# it could fetch nothing. npm trusts only its own list of authorities unless NODE_EXTRA_CA_CERTS
# names more.
# Its apt sources replace debootstrap's one line, which would name one archive twice; of its
# apt settings, those of fetching alone (an archive's snapshot may be past its date).
rm -f "$target/etc/apt/sources.list"
while read -r f; do cp "$f" "$target$f"; done < <(apt_sources)
for f in /etc/apt/apt.conf.d/*; do
  ! grep -q '^Acquire::' "$f" || cp "$f" "$target$f"
done
for f in /usr/local/share/ca-certificates/*.crt; do
  [ ! -f "$f" ] || cp "$f" "$target$f"
done
# (Its warning that the bundle holds more than one certificate is about the bundle itself.)
chroot "$target" update-ca-certificates >/dev/null 2>&1

commit=$(git -C "$root" rev-parse --short HEAD)
git clone --quiet "$root" "$target/root/pcmconvert"
echo "$me: cloned $commit into a fresh Debian 12 ($(nproc) cores here)"

# in_fresh COMMAND: runs the shell command in the clone as a newcomer's root shell would: no
# locale, no display, nothing of this machine's environment but the CA bundle for npm.
in_fresh() {
  chroot "$target" env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root TERM=dumb NODE_EXTRA_CA_CERTS=/etc/ssl/certs/ca-certificates.crt \
    bash -c "cd /root/pcmconvert && $1"
}

# first_failure LOG: the first line of LOG that says what failed: a test's own verdict where
# one failed, else the first error, else the last line.
first_failure() {
  local pattern
  for pattern in '\*\*\*Failed|\[  FAILED  \]|^ *not ok |^FAIL' ': error:|^E: |^[a-z-]+: .*(fail|FAIL)' \
    'rror'; do
    grep -m1 -E "$pattern" "$1" && return
  done
  tail -n 1 "$1"
}

# The window: run.sh ends only when the window is closed, so it counts as passed once the
# window has been up for 10 s, and is then ended.
window_up() {
  local proc
  while read -r proc; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" != "$target/root/pcmconvert/build-release/ui/qt/pcmconvert" ] ||
      return 0
  done < <(fresh_processes "$target")
  return 1
}
status=0
started=$SECONDS
in_fresh 'bash scripts/run.sh' >"$logs/run.log" 2>&1 &
runner=$!
up=""
while kill -0 "$runner" 2>/dev/null; do
  if window_up; then
    up=$((SECONDS - started))
    sleep 10
    window_up || up=""
    break
  fi
  sleep 2
done
if [ -n "$up" ]; then
  echo "$me: bash scripts/run.sh: passed, the window up after ${up} s"
else
  wait "$runner" || true
  echo "$me: bash scripts/run.sh: FAILED after $((SECONDS - started)) s: $(first_failure "$logs/run.log")"
  status=1
fi
# The window and its virtual display go; the set-up and the build stay for the tests.
while read -r proc; do
  kill -TERM "${proc#/proc/}" 2>/dev/null || true
done < <(fresh_processes "$target")
wait "$runner" 2>/dev/null || true

started=$SECONDS
if in_fresh 'bash scripts/test.sh' >"$logs/test.log" 2>&1; then
  echo "$me: bash scripts/test.sh: passed in $((SECONDS - started)) s: $(tail -n 1 "$logs/test.log")"
else
  echo "$me: bash scripts/test.sh: FAILED after $((SECONDS - started)) s: $(first_failure "$logs/test.log")"
  status=1
fi
echo "$me: the whole output is in build-fresh/run.log and build-fresh/test.log"
exit "$status"
