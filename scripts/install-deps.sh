#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
# libtsan2 is the ThreadSanitizer runtime of `make test`'s threaded perft run (g++ usually brings
# it along; named so that a slimmed installation cannot lack it), libasan8 and libubsan1 those of
# its AddressSanitizer/UBSan run. python3 runs the layer check; libgmp-dev (with gmpxx) holds the
# expression language's big integers, pkg-config finds it. clang-14 and libclang-rt-14-dev build
# the fuzz targets (libFuzzer and clang's sanitizer runtimes). parallel (GNU parallel) runs the
# deep perft's work units in scripts/perft-units.sh and its test.
packages=(g++ cmake make ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev libtsan2
          libasan8 libubsan1 libgmp-dev pkg-config clang-14 libclang-rt-14-dev parallel)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
