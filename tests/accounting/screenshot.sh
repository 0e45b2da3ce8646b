#!/usr/bin/env bash
# Takes pictures of Semprulo's main window and of its chart of accounts under
# Xvfb. Builds nothing: Tarvello (build/shell/Tarvello) first starts once on a
# fresh per-workstation folder, which makes the data folder and points the
# alias TARVELLO at it; then Semprulo (build/shell/Semprulo) starts on the
# same folders, a few accounts and registrations being added to the data
# folder in between when sqlite3 is there.
#
#   tests/accounting/screenshot.sh [main.png] [chart.png]
#       (default: build/semprulo-main.png, build/semprulo-chart.png)
set -euo pipefail
cd "$(dirname "$0")/../.."
tarvello="${TARVELLO:-build/shell/Tarvello}"
semprulo="${SEMPRULO:-build/shell/Semprulo}"
main="$(realpath -m "${1:-build/semprulo-main.png}")"
chart="$(realpath -m "${2:-build/semprulo-chart.png}")"
for p in "$tarvello" "$semprulo"; do
  [ -x "$p" ] || { echo "Programma non trovato: $p (compilarlo prima)" >&2; exit 1; }
done
command -v xvfb-run >/dev/null || { echo "xvfb-run non trovato (pacchetto xvfb)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prg" "$work/ws" "$work/cfg" "$work/tmp" "$work/run" "$work/share"
chmod 700 "$work/run"
rm -f "$main" "$chart"
common=(env TARVELLO_PRG="$work/prg" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/cfg" XDG_DATA_HOME="$work/share"
        XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb)

"${common[@]}" TARVELLO_SCREENSHOT="$work/tarvello.png" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$tarvello" "$work/ws" >/dev/null

data="$(find "$work/prg" "$work/share" -name tarvello.sqlite 2>/dev/null | head -n 1)"
if [ -n "$data" ] && command -v sqlite3 >/dev/null; then
  year="$(date +%Y)"
  sqlite3 "$data" <<SQL
INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES
 ('10', NULL, NULL, '10', 'P', 'CREDITI'), ('10', '1', NULL, '10-1', 'P', 'Clienti'),
 ('10', '1', 'C001', '10-1-C001', 'P', 'Rossi Impianti srl'), ('10', '1', 'C002', '10-1-C002', 'P', 'Bianchi Luigi'),
 ('20', NULL, NULL, '20', 'P', 'DEBITI'), ('20', '1', NULL, '20-1', 'P', 'Erario c/IVA'),
 ('40', NULL, NULL, '40', 'E', 'RICAVI'), ('40', '1', NULL, '40-1', 'E', 'Vendite');
INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Conto, SottoConto, Partitario, Descrizione,
  Causale, LibroIVA, Fattura, NFatt, DFatt, NProt, Valuta, TFatt, Dare, Avere) VALUES
 (1, 1, 1, '$year-01-10', '10-1-C001', '10', '1', 'C001', 'Fattura di vendita', 1, 10, 1, '1', '$year-01-10', '00001', 'EUR', 1220, 1220, NULL),
 (2, 1, 2, '$year-01-10', '40-1', '40', '1', NULL, 'Fattura di vendita', 1, 10, 0, '1', '$year-01-10', '00001', 'EUR', NULL, NULL, 1000),
 (3, 1, 3, '$year-01-10', '20-1', '20', '1', NULL, 'Fattura di vendita', 1, 10, 0, '1', '$year-01-10', '00001', 'EUR', NULL, NULL, 220),
 (4, 2, 1, '$year-02-03', '10-1-C002', '10', '1', 'C002', 'Fattura di vendita', 1, 10, 1, '2', '$year-02-03', '00002', 'EUR', 366, 366, NULL),
 (5, 2, 2, '$year-02-03', '40-1', '40', '1', NULL, 'Fattura di vendita', 1, 10, 0, '2', '$year-02-03', '00002', 'EUR', NULL, NULL, 300),
 (6, 2, 3, '$year-02-03', '20-1', '20', '1', NULL, 'Fattura di vendita', 1, 10, 0, '2', '$year-02-03', '00002', 'EUR', NULL, NULL, 66);
SQL
fi

"${common[@]}" TARVELLO_SCREENSHOT="$main" SEMPRULO_CHART="$chart" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" "$semprulo" "$tarvello" "$work/ws"

[ -s "$main" ] || { echo "Nessuna schermata prodotta" >&2; exit 1; }
echo "$main"
echo "$chart"
