#!/usr/bin/env bash
# Makes docs/relatorio-p1.png: page 1 of the margin report of the demo
# database, as sobrela-cli exports it to PDF, rendered by pdftoppm. Installs
# what is missing, builds, starts a private MariaDB server in a temporary
# folder with the demo data of 2026-03-20 and stops it again at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages
build_dir=${SOBRELA_BUILD_DIR:-$repo_dir/build}
build_project "$build_dir"

work_dir=$(mktemp -d /tmp/sobrela-sample-XXXXXX)
cleanup()
{
  "$repo_dir/scripts/private-mariadb.sh" stop "$work_dir/server" || true
  rm -rf "$work_dir"
}
trap cleanup EXIT

mkdir -p "$work_dir/server" "$work_dir/app"
"$repo_dir/scripts/private-mariadb.sh" start "$work_dir/server"
SOBRELA_DEMODATA=$build_dir/tools/demodata/sobrela-demodata \
  "$repo_dir/scripts/private-mariadb.sh" load-demo "$work_dir/server" beleza --today 2026-03-20

# The program reads its settings beside its executable: copy it there.
app=$work_dir/app
cp "$build_dir/bin/sobrela-cli" "$app/"
echo "127.0.0.1" >"$app/sys.txt"
cat "$work_dir/server/port" >"$app/porta.txt"
install -m 600 "$work_dir/server/sobrela.cnf" "$app/sobrela.cnf"

LC_ALL= LANG=pt_BR.UTF-8 "$app/sobrela-cli" report --de 2026-02-19 --ate 2026-03-20 \
  --pdf "$work_dir/relatorio.pdf"
mkdir -p "$repo_dir/docs"
pdftoppm -png -r 110 -f 1 -l 1 -singlefile "$work_dir/relatorio.pdf" "$repo_dir/docs/relatorio-p1"
echo "Page 1 of the demo report: $repo_dir/docs/relatorio-p1.png" >&2
