#!/usr/bin/env bash
# Installs the Debian packages of `make package` as a user would, in a
# throw-away copy of this machine's root, uses them, purges them and looks for
# anything of theirs left behind:
#   apt-get install ./*.deb (no network: every dependency must already be
#   installed or come with the packages), man pages, the demo with the
#   installed tevracam, hosts built with pkg-config and with find_package with
#   no path set, gst-inspect-1.0 tevracamsrc without GST_PLUGIN_PATH,
#   tevra-camsim's USB3 camera through its test libusb,
#   /usr/bin/python3 -c "import tevracamera", apt-get remove --purge.
# The copy is an overlay over / in a private mount namespace, its changes in a
# tmpfs that vanishes with the namespace; the network namespace has loopback
# alone, so the demo and apt-get reach no network. Needs root.
set -euo pipefail
debs=$(cd "${1:?usage: check-packages.sh DEB-DIR SOURCE-DIR}" && pwd)
source_dir=$(cd "${2:?usage: check-packages.sh DEB-DIR SOURCE-DIR}" && pwd)
if [[ $(id -u) -ne 0 ]]; then
  echo "check-packages: needs root (mount and network namespaces, apt-get in the copy)" >&2; exit 1
fi
compgen -G "$debs/*.deb" >/dev/null || { echo "check-packages: no .deb in $debs" >&2; exit 1; }

work=$(mktemp -d)
trap 'rmdir "$work"' EXIT
export TEVRA_CHECK_WORK=$work TEVRA_CHECK_DEBS=$debs TEVRA_CHECK_SOURCE=$source_dir
unshare --mount --net --propagation private bash -euo pipefail -c '
  work=$TEVRA_CHECK_WORK
  mount -t tmpfs -o size=4g tevra-packages "$work"
  mkdir "$work/upper" "$work/overlay-work" "$work/root"
  mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/overlay-work" "$work/root"
  root=$work/root
  mount --rbind /dev "$root/dev"
  mount --rbind /proc "$root/proc"
  mount -t tmpfs tmpfs "$root/tmp"
  mkdir "$root/tmp/debs" "$root/tmp/source" "$root/tmp/source/cameras"
  cp "$TEVRA_CHECK_DEBS"/*.deb "$root/tmp/debs/"
  cp "$TEVRA_CHECK_SOURCE"/tests/cameras/PGR_GS3_U3_51S5C.* "$root/tmp/source/cameras/"
  cp -r "$TEVRA_CHECK_SOURCE/tests/install" "$TEVRA_CHECK_SOURCE/scripts" "$TEVRA_CHECK_SOURCE/tests/packaging" \
        "$root/tmp/source/"
  exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/tmp/home LANG=C.UTF-8 \
       /bin/bash /tmp/source/packaging/in-root.sh
'
