#!/usr/bin/env bash
# Installs the .deb with apt into a minimal Debian 12 root made from Debian's own
# packages (nothing of the host's), runs both programs inside it, the window on a
# private Xvfb display with a file argument, then removes the package cleanly.
#   cleanroot_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
root="$work/root"
xvfb=""
mounted=()
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "cleanroot: $*" >&2; exit 1; }
step() { echo "cleanroot: $* ($(date +%T))"; }
inside() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

step "building the package"
(cd "$build" && cpack -G DEB -B "$work/pkg" >/dev/null)
deb=$(ls "$work"/pkg/jiaoyan_*_amd64.deb)

step "making a minimal Debian 12 root"
timeout 300 mmdebstrap --quiet --variant=apt --mode=root bookworm "$root" || fail "mmdebstrap failed"
cp "$deb" "$root/tmp/jiaoyan.deb"

step "installing the package with apt"
timeout 400 chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
  sh -c 'apt-get update -qq && apt-get install -y -qq --no-install-recommends /tmp/jiaoyan.deb' >"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log"; fail "apt could not install the package"; }

step "running jiaoyan-cli"
printf abc > "$root/tmp/abc"
report=$(inside jiaoyan-cli report /tmp/abc)
grep -q "CRC32：352441C2" <<<"$report" || fail "jiaoyan-cli report said: $report"
[ "$(inside jiaoyan-cli check 'SHA256 (abc) = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad' /tmp/abc)" = \
  "校验成功! 文件信息与已知内容相同!" ] || fail "jiaoyan-cli check"
# Only C, C.UTF-8 and POSIX are installed here: the language still follows LANG.
[ "$(chroot "$root" env -i PATH=/usr/bin:/bin LANG=en_US.UTF-8 HOME=/root jiaoyan-cli check \
  'SHA256 (abc) = ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad' /tmp/abc)" = \
  "Check passed! The file matches the known value!" ] || fail "jiaoyan-cli check under an English locale"

step "starting the window with a file argument"
for dir in proc dev; do
  mount --bind "/$dir" "$root/$dir"
  mounted+=("$root/$dir")
done
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x640x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted+=("$root/tmp/.X11-unix")
chroot "$root" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root DISPLAY=":$display" QT_QPA_PLATFORM=xcb \
  XDG_RUNTIME_DIR=/tmp jiaoyan /tmp/abc >"$work/window.log" 2>&1 &
app=$!
window=$(DISPLAY=":$display" timeout 120 xdotool search --sync --name '^文件校验工具' | head -1) ||
  { cat "$work/window.log"; fail "no window appeared"; }
[ -n "$window" ] || fail "no window appeared"
kill -0 "$app" || fail "jiaoyan ended on its own"
kill "$app"
wait "$app" 2>/dev/null || true

step "removing the package"
inside sh -c 'DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq jiaoyan' >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "apt could not remove the package"; }
for path in /usr/bin/jiaoyan /usr/bin/jiaoyan-cli /usr/share/applications/jiaoyan.desktop /usr/share/doc/jiaoyan; do
  [ ! -e "$root$path" ] || fail "$path is left behind"
done
inside dpkg -s jiaoyan >/dev/null 2>&1 && fail "dpkg still knows the package"
step "all passed"
