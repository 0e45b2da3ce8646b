#!/usr/bin/env bash
# Pictures Semprulo's print commands as a bookkeeper runs them, under Xvfb.
# Builds nothing: the sample data folder is made as tools/start makes it,
# Tarvello starts once on it (which points the alias TARVELLO there), a few
# accounts, registrations and VAT rows of the current year are added with
# sqlite3, then Semprulo runs each command; every window it opens (print
# options, VAT period, preview) is saved as a picture and answered.
#
#   tests/accounting/print-screenshots.sh [folder] [command@menu ...]
#       (default: build/semprulo-prints; the journal preview, the sales VAT
#        register of the first quarter with its settlement, the trial balance)
set -euo pipefail
cd "$(dirname "$0")/../.."
out="$(realpath -m "${1:-build/semprulo-prints}")"
shift || true
commands=("$@")
((${#commands[@]})) || commands=("Anteprima1@Stampagiornale1" "IVAVendite1@AnteprimaIVA1" "Analitico1@Bilanciodiverifica1")
for p in build/shell/Tarvello build/shell/Semprulo build/shell/TarvelloSample; do
  [ -x "$p" ] || { echo "Programma non trovato: $p (compilarlo prima)" >&2; exit 1; }
done
for c in xvfb-run sqlite3; do
  command -v "$c" >/dev/null || { echo "$c non trovato" >&2; exit 1; }
done
work="$(mktemp -d)"
trap '[ -n "${KEEP_WORK:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/prg" "$work/ws" "$work/cfg" "$work/tmp" "$work/run" "$work/share"
rm -rf "$out"
chmod 700 "$work/run"
common=(env TARVELLO_PRG="$work/prg" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/cfg" XDG_DATA_HOME="$work/share" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb)
"${common[@]}" tools/make-sample
"${common[@]}" TARVELLO_SCREENSHOT="$work/tarvello.png" timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" build/shell/Tarvello "$work/ws" >/dev/null
data="$(find "$work/prg" "$work/share" -name tarvello.sqlite | head -n 1)"
y="$(date +%Y)"
sqlite3 "$data" <<SQL
INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES
 ('10', NULL, NULL, '10', 'P', 'CREDITI'), ('10', '1', NULL, '10-1', NULL, 'Clienti'),
 ('10', '1', 'C001', '10-1-C001', NULL, 'Rossi Impianti srl'), ('10', '1', 'C002', '10-1-C002', NULL, 'Bianchi Luigi'),
 ('20', NULL, NULL, '20', 'P', 'DEBITI'), ('20', '1', NULL, '20-1', NULL, 'Erario c/IVA'),
 ('20', '2', NULL, '20-2', NULL, 'Fornitori'), ('20', '2', 'F001', '20-2-F001', NULL, 'Elettroforniture spa'),
 ('30', NULL, NULL, '30', 'P', 'LIQUIDITA'), ('30', '1', NULL, '30-1', NULL, 'Banca c/c'),
 ('40', NULL, NULL, '40', 'E', 'RICAVI'), ('40', '1', NULL, '40-1', NULL, 'Vendite'),
 ('50', NULL, NULL, '50', 'E', 'COSTI'), ('50', '1', NULL, '50-1', NULL, 'Acquisti materiale');
INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Conto, SottoConto, Partitario, Descrizione,
  Causale, LibroIVA, Fattura, NFatt, DFatt, RagSoc, Valuta, TFatt, Dare, Avere) VALUES
 (1, 1, 1, '$y-01-02', '30-1', '30', '1', NULL, 'Apertura conti', 96, 0, 0, NULL, NULL, NULL, 'EUR', NULL, 5000, NULL),
 (2, 1, 2, '$y-01-02', '10-1-C001', '10', '1', 'C001', 'Apertura conti', 96, 0, 0, NULL, NULL, NULL, 'EUR', NULL, NULL, 5000),
 (3, 2, 1, '$y-01-10', '10-1-C001', '10', '1', 'C001', 'Fattura di vendita', 1, 10, 1, '1', '$y-01-10', 'Rossi Impianti srl', 'EUR', 1220, 1220, NULL),
 (4, 2, 2, '$y-01-10', '40-1', '40', '1', NULL, 'Fattura di vendita', 1, 10, 0, '1', '$y-01-10', NULL, 'EUR', NULL, NULL, 1000),
 (5, 2, 3, '$y-01-10', '20-1', '20', '1', NULL, 'Fattura di vendita', 1, 10, 0, '1', '$y-01-10', NULL, 'EUR', NULL, NULL, 220),
 (6, 3, 1, '$y-02-03', '10-1-C002', '10', '1', 'C002', 'Fattura di vendita', 1, 10, 1, '2', '$y-02-03', 'Bianchi Luigi', 'EUR', 376, 376, NULL),
 (7, 3, 2, '$y-02-03', '40-1', '40', '1', NULL, 'Fattura di vendita', 1, 10, 0, '2', '$y-02-03', NULL, 'EUR', NULL, NULL, 350),
 (8, 3, 3, '$y-02-03', '20-1', '20', '1', NULL, 'Fattura di vendita', 1, 10, 0, '2', '$y-02-03', NULL, 'EUR', NULL, NULL, 26),
 (9, 4, 1, '$y-02-12', '20-2-F001', '20', '2', 'F001', 'Fattura di acquisto', 3, 30, 1, 'A/118', '$y-02-10', 'Elettroforniture spa', 'EUR', 610, NULL, 610),
 (10, 4, 2, '$y-02-12', '50-1', '50', '1', NULL, 'Fattura di acquisto', 3, 30, 0, 'A/118', '$y-02-10', NULL, 'EUR', NULL, 500, NULL),
 (11, 4, 3, '$y-02-12', '20-1', '20', '1', NULL, 'Fattura di acquisto', 3, 30, 0, 'A/118', '$y-02-10', NULL, 'EUR', NULL, 110, NULL),
 (12, 5, 1, '$y-03-05', '30-1', '30', '1', NULL, 'Incasso fattura 1', 0, 0, 0, NULL, NULL, NULL, 'EUR', NULL, 1220, NULL),
 (13, 5, 2, '$y-03-05', '10-1-C001', '10', '1', 'C001', 'Incasso fattura 1', 0, 0, 0, NULL, NULL, NULL, 'EUR', NULL, NULL, 1220);
INSERT INTO Fatt (NReg, AnnoReg, CodIva, Valuta, IVA_Perc, Imponibile, IVA, NonDed_Perc) VALUES
 (2, '$y', '22', 'EUR', 22, 1000, 220, 0),
 (3, '$y', '22', 'EUR', 22, 100, 22, 0), (3, '$y', '10', 'EUR', 10, 40, 4, 0), (3, '$y', 'N8', 'EUR', 0, 210, 0, 0),
 (4, '$y', '22', 'EUR', 22, 500, 110, 0);
SQL
for cmd in "${commands[@]}"; do
  d="$out/${cmd%%@*}"
  "${common[@]}" SEMPRULO_COMMAND="$cmd" SEMPRULO_SHOTS="$d" timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" build/shell/Semprulo build/shell/Tarvello "$work/ws" || true
done
