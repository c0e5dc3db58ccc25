#!/usr/bin/env bash
# The installed Windows program against the Linux one, on two copies of the
# same demo database:
#   - setup.exe /S installs into a fresh Wine prefix, with its shortcuts;
#   - a sobrela.cnf that everyone may read is refused;
#   - sobrela-cli.exe search prints the Linux program's lines (CRLF allowed);
#   - report --escp gives the Linux program's bytes, report --pdf its text;
#   - the window opens, Esc runs the correction, and the stored prices equal
#     those of the same correction on Linux;
#   - the journal records the Windows user and computer name.
# Called by scripts/run-windows-tests.sh, which starts the server (through
# SOBRELA_TEST_SERVER_DIR), Xvfb and Wine's settings; $1 is a scratch folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
work=$1
mkdir -p "$work"
win_out=${SOBRELA_WINDOWS_OUT:-$repo_dir/build-windows}
linux_build=${SOBRELA_LINUX_BUILD:-$repo_dir/build}
server=$SOBRELA_TEST_SERVER_DIR
sql() { "$repo_dir/scripts/private-mariadb.sh" sql "$server" "$@"; }
fail() { echo "end-to-end: $*" >&2; exit 1; }
step() { echo "end-to-end: $*"; }

# --- Two identical demo databases ------------------------------------------------
for db in e2e_linux e2e_win; do
  SOBRELA_DEMODATA=$linux_build/tools/demodata/sobrela-demodata \
    "$repo_dir/scripts/private-mariadb.sh" load-demo "$server" "$db" >/dev/null
done
vendedor=$(echo "select codfunc from cadfunc where recebecomissao='S' order by nome limit 1" \
  | sql e2e_linux --batch --skip-column-names)
today=$(date +%F)
first=$(date -d "$today - 30 days" +%F)
period=(--de "$(date -d "$today - 89 days" +%F)" --ate "$today")

# The report carries the time it was made ("IMPRESSO EM: ..."): two runs a
# second apart differ there only.
same_report()
{
  python3 - "$1" "$2" <<'PY'
import re, sys
stamp = re.compile(rb"IMPRESSO EM: \d\d/\d\d/\d{4} \d\d:\d\d:\d\d")
a, b = (stamp.sub(b"IMPRESSO EM: -", open(name, "rb").read()) for name in sys.argv[1:3])
sys.exit(0 if a == b else 1)
PY
}

settings()
{
  local dir=$1 db=$2
  mkdir -p "$dir"
  echo "127.0.0.1" >"$dir/sys.txt"
  cat "$server/port" >"$dir/porta.txt"
  {
    cat "$server/sobrela.cnf"
    printf '\n[client]\ndatabase=%s\n[sobrela]\nhistorico=%s\n' "$db" "hist_${db#e2e_}"
  } >"$dir/sobrela.cnf"
  chmod 600 "$dir/sobrela.cnf"
}

# The Linux program reads its settings beside a copy of it.
linux_app=$work/linux
settings "$linux_app" e2e_linux
cp "$linux_build/bin/sobrela-cli" "$linux_app/"

# --- Install into a fresh prefix ---------------------------------------------
new_wine_prefix "$work/prefix"
setup=$(ls "$win_out"/Sobrela-*-setup.exe | head -n1)
# Debian's Wine 8 calls itself Windows 7, on which Qt 6 does not run.
if [[ "$(wine cmd /c ver | tr -d '\r')" == *" 6.1."* ]]; then
  if wine "$setup" /S; then
    fail "setup.exe installed on Windows 7"
  fi
  wineserver -w
  [[ ! -e "$WINEPREFIX/drive_c/Program Files/Sobrela" ]] || fail "setup.exe left files on Windows 7"
  step "setup.exe refuses Windows 7"
fi
wine winecfg -v win10 >/dev/null 2>&1
wineserver -w
step "installing $(basename "$setup") silently on $(wine cmd /c ver | tr -d '\r' | grep -o 'Windows.*')"
wine "$setup" /S || fail "setup.exe /S failed"
wineserver -w
program_dir=$WINEPREFIX/drive_c/Program\ Files/Sobrela
[[ -f "$program_dir/sobrela-cli.exe" && -f "$program_dir/sobrela.exe" ]] \
  || fail "nothing installed under Program Files"
shortcuts=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Sobrela
[[ -f "$shortcuts/Sobrela.lnk" && -f "$shortcuts/Desinstalar o Sobrela.lnk" ]] \
  || fail "the Start-menu shortcuts are missing"
cli='C:\Program Files\Sobrela\sobrela-cli.exe'

# The settings in c:\bkp\, as the office keeps them.
bkp=$WINEPREFIX/drive_c/bkp
settings "$bkp" e2e_win

# --- Settings that others may read are refused -------------------------------------
chmod 644 "$bkp/sobrela.cnf"
if wine "$cli" search --vendedor "$vendedor" "${period[@]}" >"$work/refused.out" 2>"$work/refused.err"; then
  fail "a sobrela.cnf readable by everyone was accepted"
fi
grep -q "por outros usuários" "$work/refused.err" \
  || fail "a sobrela.cnf readable by everyone: $(cat "$work/refused.err")"
chmod 600 "$bkp/sobrela.cnf"
step "a sobrela.cnf readable by everyone is refused"

# --- The same search, report and PDF ----------------------------------------------------
"$linux_app/sobrela-cli" search --vendedor "$vendedor" "${period[@]}" >"$work/linux.tsv"
wine "$cli" search --vendedor "$vendedor" "${period[@]}" >"$work/win.tsv" \
  || fail "sobrela-cli.exe search failed"
[[ $(wc -l <"$work/linux.tsv") -gt 2 ]] || fail "the search found nothing to compare"
tr -d '\r' <"$work/win.tsv" | cmp -s - "$work/linux.tsv" \
  || { diff <(tr -d '\r' <"$work/win.tsv") "$work/linux.tsv" | head -n 20; fail "the searches differ"; }
step "search: the same $(wc -l <"$work/linux.tsv") lines"

"$linux_app/sobrela-cli" report --vendedor "$vendedor" "${period[@]}" --escp "$work/linux.prn"
wine "$cli" report --vendedor "$vendedor" "${period[@]}" --escp 'C:\bkp\relatorio.prn' \
  || fail "report --escp failed"
same_report "$bkp/relatorio.prn" "$work/linux.prn" || fail "the ESC/P bytes differ"
step "report --escp: the same $(stat -c %s "$work/linux.prn") bytes"

"$linux_app/sobrela-cli" report --vendedor "$vendedor" "${period[@]}" --pdf "$work/linux.pdf"
wine "$cli" report --vendedor "$vendedor" "${period[@]}" --pdf 'C:\bkp\relatorio.pdf' \
  || fail "report --pdf failed"
pdftotext -layout "$work/linux.pdf" "$work/linux.txt"
pdftotext -layout "$bkp/relatorio.pdf" "$work/win.txt"
same_report "$work/linux.txt" "$work/win.txt" \
  || { diff "$work/win.txt" "$work/linux.txt" | head -n 20; fail "the PDFs' texts differ"; }
step "report --pdf: the same text on $(grep -c $'\f' "$work/linux.txt") pages"

# --- Raw printing through Wine's spooler into a CUPS raw queue ---------------------------
# The queue delivers to a listener here; Wine lists CUPS's queues as Windows
# printers, so sobrela-cli.exe --imprimir goes OpenPrinter, StartDocPrinter
# ("RAW"), WritePrinter, EndDocPrinter, as on an office desktop.
listener_port=$((20000 + RANDOM % 10000))
python3 - "$listener_port" "$work/spooled.prn" <<'PY' &
import socket, sys
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", int(sys.argv[1])))
server.listen(1)
server.settimeout(120)
connection, _ = server.accept()
with open(sys.argv[2], "wb") as out:
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        out.write(chunk)
PY
listener_pid=$!
queue=EPSON_LX-300_e2e_$$
lpadmin -p "$queue" -E -v "socket://127.0.0.1:$listener_port" -m raw 2>/dev/null
wine "$cli" report --vendedor "$vendedor" "${period[@]}" --imprimir "$queue" \
  || { lpadmin -x "$queue"; fail "report --imprimir through the spooler failed"; }
wait "$listener_pid" || { lpadmin -x "$queue"; fail "the queue delivered nothing"; }
lpadmin -x "$queue"
same_report "$work/spooled.prn" "$work/linux.prn" \
  || fail "the spooled bytes differ from the Linux ESC/P"
step "report --imprimir: the spooler delivered the same $(stat -c %s "$work/spooled.prn") bytes"

# --- The window: Esc corrects ---------------------------------------------------------
before=$(echo "select count(*) from hist_win.execucoes" | sql e2e_win --batch --skip-column-names 2>/dev/null || echo 0)
(cd "$program_dir" && wine sobrela.exe >"$work/window.log" 2>&1) &
window_pid=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name '^Sobrela' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "$window" ]] || fail "the window did not open"
# The first search has run when the journal database exists or the grid shows;
# Esc is taken only once the window has the focus.
sleep 3
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key --window "$window" Escape
done_runs=0
for _ in $(seq 600); do
  done_runs=$(echo "select count(*) from hist_win.execucoes where situacao <> 'em_andamento'" \
    | sql e2e_win --batch --skip-column-names 2>/dev/null || echo 0)
  ((done_runs > before)) && break
  sleep 0.2
done
((done_runs > before)) || fail "Esc ran no correction in the window"
xdotool key --window "$window" alt+F4 || true
wait "$window_pid" 2>/dev/null || true

# The window starts with "SOMENTE P.TABELA ZERADA" ticked.
"$linux_build/tests/sobrela_correction_host" "$linux_app" "$vendedor" "$first" "$today" \
  --somente-zerada >/dev/null
prices() { echo "select coditem, ptabela from pedidoitens order by coditem" | sql "$1" --batch; }
cmp -s <(prices e2e_win) <(prices e2e_linux) \
  || { diff <(prices e2e_win) <(prices e2e_linux) | head -n 20; fail "the stored prices differ"; }
changed=$(echo "select count(*) from hist_win.itens" | sql e2e_win --batch --skip-column-names)
step "the window's correction stored the Linux prices ($changed items journaled)"

# --- The journal names the Windows user and computer ---------------------------------------
read -r win_user win_computer < <(wine cmd /c 'echo %USERNAME% %COMPUTERNAME%' | tr -d '\r')
journaled=$(echo "select concat(usuario_so, ' ', computador) from hist_win.execucoes order by id desc limit 1" \
  | sql e2e_win --batch --skip-column-names)
[[ "$journaled" == "$win_user $win_computer" ]] \
  || fail "the journal records \"$journaled\", Windows says \"$win_user $win_computer\""
step "the journal records the Windows user and computer ($journaled)"
