#!/usr/bin/env bash
# The steps of check-packages.sh, run inside the throw-away root with a clean
# environment (no GST_PLUGIN_PATH, PKG_CONFIG_PATH, LD_LIBRARY_PATH,
# PYTHONPATH or CMAKE_PREFIX_PATH). Each step prints its name and time.
set -euo pipefail
cd /tmp
mkdir -p "$HOME"
ip link set lo up
export DEBIAN_FRONTEND=noninteractive
cameras="gige:HOST-1:320x240:0"
last=
step() {
  local now; now=$(date +%s%N)
  if [[ -n $last ]]; then
    local tenths=$(((now - last) / 100000000))
    echo "   ($((tenths / 10)).$((tenths % 10)) s)"
  fi
  echo "== $*"
  last=$now
}

mapfile -t packages < <(for deb in debs/*.deb; do dpkg-deb -f "$deb" Package; done)
step "packages: ${packages[*]}"
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    echo "$package is installed on this machine already: the check would prove nothing"; exit 1
  fi
done

step "apt-get install ./debs/*.deb (loopback only: nothing to download)"
apt-get install -y -q --no-install-recommends ./debs/*.deb >apt-install.log 2>&1 || {
  cat apt-install.log; exit 1; }
mapfile -t files < <(dpkg -L "${packages[@]}" | sort -u)
echo "   ${#files[@]} paths installed"
# Neither the test-control library nor its header is in any package.
if printf '%s\n' "${files[@]}" | grep -E 'libtevracamsdk-test|TestControl\.h'; then
  echo "the test control is packaged"; exit 1
fi

step "man tevracam, man tevra-camsim"
for page in tevracam tevra-camsim; do
  man -w "$page"
  MANWIDTH=80 MANPAGER=cat man "$page" 2>/dev/null | grep -q -- "--help" || { echo "man $page: no page"; exit 1; }
done

step "the demo with /usr/bin/tevracam"
source/scripts/demo.sh /usr/bin/tevracam demo-out >demo.log 2>&1 || { cat demo.log; exit 1; }
pngs=$(find demo-out -name '*.png' | wc -l)
[[ $pngs -eq 10 ]] || { cat demo.log; echo "demo: $pngs PNG files, not 10"; exit 1; }
echo "   $pngs PNG files"

export TEVRA_PROVIDERS=sim TEVRA_SIM_CAMERAS=$cameras
host_line="HOST-1 320x240 channels 1"
reconnect_line="HOST-1 320x240 reconnects 0, 0x80000014 (DEVICE_LOST, -2147483628)"

step "a host built with pkg-config --cflags --libs tevracamera"
c++ -std=c++17 source/install/host/main.cpp -o pkg-host $(pkg-config --cflags --libs tevracamera)
./pkg-host | grep -qF "$host_line"
c++ -std=c++17 source/install/reconnect-host/main.cpp -o pkg-reconnect-host \
    $(pkg-config --cflags --libs tevrahostsupport)
./pkg-reconnect-host | grep -qF "$reconnect_line"

step "a host built with find_package(TevraCamera)"
for host in host reconnect-host; do
  cmake -S source/install/$host -B build-$host >/dev/null
  cmake --build build-$host >/dev/null
done
./build-host/tevra-host | grep -qF "$host_line"
./build-reconnect-host/tevra-reconnect-host | grep -qF "$reconnect_line"

step "gst-inspect-1.0 tevracamsrc, gst-launch-1.0 with it"
gst-inspect-1.0 tevracamsrc >gst-inspect.log
grep -q "tevracamsrc" gst-inspect.log
gst-launch-1.0 -q tevracamsrc serial=HOST-1 num-buffers=3 ! fakesink

step "tevra-camsim --usb3 and tevracam through the test libusb, which is off the default path"
test_libusb=$(dpkg -L tevra-camsim | grep '/libusb-1.0.so.0$')
if ldconfig -p | grep -F "$(dirname "$test_libusb")"; then
  echo "the test libusb is on the default library path"; exit 1
fi
camera=source/cameras/PGR_GS3_U3_51S5C
coproc camsim { exec tevra-camsim --usb3 --socket /tmp/cam1.sock --serial USB-1 --seed $camera.seed $camera.xml 2>&1; }
read -r -t 60 ready <&"${camsim[0]}" || true
[[ $ready == ready ]] || { echo "tevra-camsim did not say ready: $ready"; exit 1; }
listing=$(LD_LIBRARY_PATH=$(dirname "$test_libusb") TEVRA_CAMSIM_SOCKETS=/tmp/cam1.sock TEVRA_PROVIDERS=aravis \
          tevracam list)
kill "$camsim_PID"
wait "$camsim_PID" || true
[[ $listing == $'USB-1\tUSB3' ]] || { echo "tevracam list through the test libusb gave: $listing"; exit 1; }
echo "   $listing"

step "/usr/bin/python3: import tevracamera and grab a frame"
/usr/bin/python3 -c "import tevracamera"
/usr/bin/python3 - <<'PY'
import tevracamera

with tevracamera.Camera("HOST-1") as camera:
    camera.init()
    camera.trigger_source = "software"
    camera.start()
    frame = camera.trigger_grab()
    assert frame.shape[:2] == (240, 320), frame.shape
print("   frame", frame.shape, frame.dtype)
PY

step "apt-get remove --purge"
apt-get remove --purge -y -q "${packages[@]}" >apt-remove.log 2>&1 || { cat apt-remove.log; exit 1; }
left=()
for path in "${files[@]}"; do
  if [[ -d $path && ! -L $path ]]; then
    # A directory stays only when another package owns it too.
    dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path/")
  elif [[ -e $path || -L $path ]]; then
    left+=("$path")
  fi
done
if [[ ${#left[@]} -gt 0 ]]; then
  echo "left behind after purge:"; printf '  %s\n' "${left[@]}"; exit 1
fi
for package in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -qv "not-installed"; then
    echo "$package still known to dpkg: $(dpkg-query -W -f='${Status}' "$package")"; exit 1
  fi
done
step "done: ${#packages[@]} packages installed, used and purged, nothing left"
