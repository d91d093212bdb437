#!/usr/bin/env bash
# The installed programs, run from a read-only bin folder as a packaged install runs (on
# Xvfb when there is one): chromik-scope reaches the simulated sensor through COM1 in the user's config folder,
# keeps its settings there (nothing beside itself), proposes new files in the home
# folder and reads its settings back at the next start; a serial device the user may
# not open is reported with its name and its group.
#   tests/installed_program.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
chmod 755 "$tmp"  # the permission check below runs as another user
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    chmod -R u+w "$tmp"
    rm -rf -- "$tmp"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$tmp"/*.log; do [ -s "$f" ] && { echo "--- $f" >&2; cat "$f" >&2; }; done
    exit 1
}

DESTDIR=$tmp/root cmake --install "$build" --prefix /usr >/dev/null
bin=$tmp/root/usr/bin
chmod a-w "$bin"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config
config=$XDG_CONFIG_HOME/chromik-scope
settings=$config/PanelSettings.cfg
mkdir -p "$HOME" "$config"

: >"$tmp/sim.out"
"$bin/chromik-sensor-sim" --tcp 127.0.0.1:0 --serial-link "$config/COM1" \
    --eeprom "$tmp/eeprom.bin" --log-requests "$tmp/requests" >"$tmp/sim.out" 2>"$tmp/sim.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^serial ' "$tmp/sim.out" && break; sleep 0.1; done
grep -q '^serial ' "$tmp/sim.out" || fail "the simulated sensor did not start"
port=$(sed -n 's/^tcp //p' "$tmp/sim.out")

# The program on an X server as on a desktop when Xvfb is there (on a display number of
# its own choosing), else on Qt's offscreen platform.
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$tmp/display") QT_QPA_PLATFORM=xcb
    # The xcb platform's accessibility bridge leaves a D-Bus buffer behind (sanitized builds).
    echo "leak:libdbus-1.so" >"$tmp/lsan.supp"
    export LSAN_OPTIONS=suppressions=$tmp/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
    # The keymap library reads a counted name with strndup, which is sound; the strict
    # string checks the test command turns on take it for a read past the buffer.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0
else
    echo "installed program: no Xvfb, running on the offscreen platform" >&2
    export QT_QPA_PLATFORM=offscreen
fi

# Data requests in the sensor's log (grep -c exits with 1 when it counts none).
data_requests() { grep -c '^55 08' "$tmp/requests" || [ $? -eq 1 ]; }
press() { xdotool key "$1" || fail "xdotool could not press $1"; }
# True when data requests still come in after half a second.
going() {
    local before
    before=$(data_requests)
    sleep 0.5
    [ "$(data_requests)" -gt "$before" ]
}

# On X without a window manager nothing but the program gives its window the keyboard:
# F11 must start GO without a click first (pressed every half second, as the buttons
# stay dimmed until start-up's parameter read ends), and F12 must stop it.
go_and_stop_by_keys() {
    local started=
    for _ in $(seq 120); do
        press F11
        going && { started=1; break; }
    done
    [ -n "$started" ] || fail "F11 did not start GO"
    press F12
    for _ in $(seq 20); do
        ! going && ! going && return
    done
    fail "F12 did not stop GO"
}

# Starts the installed program, waits until it has identified the sensor and read its
# parameters (and runs $2 then), and stops it as the desktop does at logout (it saves
# like the close button).
run_program() {
    : >"$tmp/requests"
    "$bin/chromik-scope" >"$tmp/program.log" 2>&1 &
    local pid=$!
    pids+=("$pid")
    local connected=
    for _ in $(seq 600); do
        if [ "$(wc -l <"$tmp/requests")" -ge 3 ] && head -1 "$tmp/requests" | grep -q '^55 07'; then
            connected=1
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -z "$connected" ] || [ -z "${2:-}" ] || "$2"
    kill -TERM "$pid" 2>/dev/null || true
    local status=0
    wait "$pid" || status=$?
    [ -n "$connected" ] || fail "$1: the installed program did not connect"
    [ "$status" -eq 0 ] || fail "$1: the installed program ended with $status"
}
value() { sed -n "s/^$1 = //p" "$settings" | tr -d '\r'; }

keys=
if [ "$QT_QPA_PLATFORM" = xcb ]; then
    if command -v xdotool >/dev/null; then keys=go_and_stop_by_keys
    else echo "installed program: no xdotool, F11 and F12 not pressed" >&2; fi
fi
run_program "first start (COM1 in the config folder)" $keys
[ -f "$settings" ] || fail "no settings in $config"
[ ! -e "$bin/PanelSettings.cfg" ] || fail "settings written beside the program"
[ "$(value 'PARAMETER FILE')" = "\"$HOME/Parameter.ini\"" ] ||
    fail "parameter file not proposed in the home folder: $(value 'PARAMETER FILE')"

# The operator names the sensor and switches to TCP/IP. The line of the parameter file
# goes: only the program's own write at the end brings it back. COM1 goes aside so that
# only the TCP/IP connection can be the one made.
sed -i -e 's/^PANEL ID: = "[^"]*"/PANEL ID: = "Line 7 sensor 3"/' \
    -e 's/^COMPROTOCOL = [0-9]*/COMPROTOCOL = 1/' \
    -e 's/^IP ADRESS = "[^"]*"/IP ADRESS = "127.0.0.1"/' \
    -e "s/^PORT NUMBER = \"[^\"]*\"/PORT NUMBER = \"$port\"/" \
    -e '/^PARAMETER FILE = /d' "$settings"
mv "$config/COM1" "$config/COM1.aside"
run_program "second start (TCP/IP from the settings)"
mv "$config/COM1.aside" "$config/COM1"
[ -n "$(value 'PARAMETER FILE')" ] || fail "the settings were not written at the second run's end"
[ "$(value 'PANEL ID:')" = '"Line 7 sensor 3"' ] || fail "the ID was not read back: $(value 'PANEL ID:')"
[ "$(value COMPROTOCOL)" = 1 ] || fail "the protocol was not read back"

# A serial device this user may not open.
pty=$(readlink "$config/COM1")
if [ "$(id -u)" -eq 0 ]; then
    # Root opens anything: ask as an unprivileged user.
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    chmod 000 "$pty"
    as_user=()
fi
status=0
"${as_user[@]}" "$bin/chromik-ctl" identify --device "$pty" >/dev/null 2>"$tmp/ctl.log" || status=$?
[ "$(id -u)" -eq 0 ] || chmod 600 "$pty"
[ "$status" -ne 0 ] || fail "chromik-ctl opened a device it may not use"
grep -qF "No permission to use $pty" "$tmp/ctl.log" || fail "the device is not named"
grep -qF "(group $(stat -c %G "$pty"))" "$tmp/ctl.log" || fail "the device's group is not named"
echo "installed program: all checks passed"
