#!/usr/bin/env bash
# The benchmark command: builds the benchmarks and measures jiaoyan beside its peers.
#   bench/run.sh [WORKDIR]   (WORKDIR holds the 1 GiB and 4 GiB test files; default /tmp)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DJIAOYAN_BUILD_TESTS=OFF -DJIAOYAN_BUILD_BENCH=ON
work=${1:-/tmp}
cli=build-bench/cli/jiaoyan-cli

echo "== Digests through the provider layer beside the libraries called directly; CRC-32 paths beside zlib"
build-bench/bench/digest_bench --benchmark_min_time=0.5 --benchmark_counters_tabular=true

big="$work/jiaoyan-bench-1g.bin"
if [ ! -f "$big" ] || [ "$(stat -c %s "$big")" -ne 1073741824 ]; then
  head -c 1073741824 /dev/urandom > "$big"
fi
cat "$big" > /dev/null # into the page cache

copy="$work/jiaoyan-bench-1g-copy.bin"
last="$work/jiaoyan-bench-1g-last.bin"
[ -f "$copy" ] && cmp -s "$big" "$copy" || cp "$big" "$copy"
if [ ! -f "$last" ] || [ "$(stat -c %s "$last")" -ne 1073741824 ] || cmp -s "$big" "$last"; then
  cp "$big" "$last"
  printf '\x00' | dd of="$last" bs=1 seek=1073741823 conv=notrunc status=none
  if cmp -s "$big" "$last"; then printf '\x01' | dd of="$last" bs=1 seek=1073741823 conv=notrunc status=none; fi
fi
cat "$copy" "$last" > /dev/null

echo "== 1 GiB in page cache: jiaoyan-cli report beside rhash and sha256sum"
hyperfine --warmup 1 --runs 5 \
  "$cli report $big" \
  "rhash --md5 --sha1 --sha256 --sha512 --crc32 $big" \
  "sha256sum $big"

echo "== 1 GiB in page cache: check computes only its digest, beside the coreutils tool for it"
for pair in MD5:md5sum SHA1:sha1sum SHA256:sha256sum SHA512:sha512sum; do
  algo=${pair%%:*}
  tool=${pair##*:}
  value=$($tool "$big" | cut -d' ' -f1)
  hyperfine --warmup 1 --runs 5 "$cli check $algo $value $big" "$tool $big"
done

echo "== 1 GiB in page cache: check of a SHA-256 value named, bare, and a bare value that is SM3's (a second read),"
echo "   beside sha256sum and openssl dgst -sha256"
sha=$(sha256sum "$big" | cut -d' ' -f1)
sm3=$(openssl dgst -sm3 -r "$big" | cut -d' ' -f1)
hyperfine --warmup 1 --runs 5 "$cli check SHA256 $sha $big" "$cli check $sha $big" "$cli check $sm3 $big" \
  "sha256sum $big" "openssl dgst -sha256 $big"

echo "== 1 GiB in page cache: sum of each further algorithm beside its peer, and cat for the memory's speed"
for pair in "BLAKE2b:b2sum" "SHA3-256:openssl dgst -sha3-256" "SHA3-512:openssl dgst -sha3-512" \
            "SM3:openssl dgst -sm3" "XXH64:xxhsum -H1" "XXH128:xxhsum -H2" "XXH3:xxhsum -H3"; do
  algo=${pair%%:*}
  tool=${pair#*:}
  hyperfine --warmup 1 --runs 5 "$cli sum $algo $big" "$tool $big"
done
hyperfine --warmup 1 --runs 5 "cat $big"

echo "== compare beside cmp: identical 1 GiB files, and files differing in the last byte"
hyperfine --warmup 1 --runs 5 -i "$cli compare $big $copy" "cmp $big $copy" \
  "$cli compare $big $last" "cmp $big $last"

echo "== The window: click-to-verdict for two identical 1 GiB files, beside cmp"
for i in 1 2 3; do build-bench/bench/window_bench --compare "$big" "$copy"; done
hyperfine --warmup 1 --runs 3 "cmp $big $copy"

echo "== verify of a list of 64 files of 16 MiB (SHA-256), beside sha256sum -c on the same list"
lists="$work/jiaoyan-bench-lists"
mkdir -p "$lists"
for i in $(seq -w 1 64); do
  [ -f "$lists/part$i.bin" ] || head -c 16777216 /dev/urandom > "$lists/part$i.bin"
done
(cd "$lists" && sha256sum part*.bin > SHA256SUMS && cat part*.bin > /dev/null)
hyperfine --warmup 1 --runs 5 "$cli verify $lists/SHA256SUMS" "cd $lists && sha256sum -c SHA256SUMS"

echo "== verify of the system's package lists (MD5, names from /), beside md5sum -c, from /"
absCli="$PWD/$cli"
if ls /var/lib/dpkg/info/*.md5sums > /dev/null 2>&1; then
  (cd / && md5sum -c /var/lib/dpkg/info/*.md5sums > /dev/null 2>&1 || true) # into the page cache
  hyperfine --warmup 1 --runs 5 -i \
    "cd / && $absCli verify /var/lib/dpkg/info/*.md5sums" \
    "cd / && md5sum -c /var/lib/dpkg/info/*.md5sums"
fi

echo "== Peak memory of verify on a list of 500,000 entries, beside sha256sum -c on the same list"
many="$work/jiaoyan-bench-many"
mkdir -p "$many"
if [ ! -f "$many/SHA256SUMS" ] || [ "$(wc -l < "$many/SHA256SUMS")" -ne 500000 ]; then
  for i in $(seq -w 0 999); do printf '%s' "$i" > "$many/f$i"; done
  (cd "$many" && sha256sum f* > one && for r in $(seq 500); do cat one; done > SHA256SUMS && rm one)
fi
(cd "$many" && /usr/bin/time -v "$absCli" verify SHA256SUMS 2>&1 >/dev/null | grep -E "Maximum resident|Elapsed")
(cd "$many" && /usr/bin/time -v sha256sum -c SHA256SUMS 2>&1 >/dev/null | grep -E "Maximum resident|Elapsed")

echo "== Peak memory on a 4 GiB sparse file"
sparse="$work/jiaoyan-bench-4g-sparse.img"
truncate -s 4G "$sparse"
/usr/bin/time -v "$cli" report "$sparse" 2>&1 >/dev/null | grep -E "Maximum resident|Elapsed"
rm -f "$sparse"

echo "== The window: drop-to-report of the same 1 GiB file, and the event loop meanwhile"
for i in 1 2 3; do build-bench/bench/window_bench "$big"; done
hyperfine --warmup 1 --runs 3 "$cli report $big"

echo "== The window under Xvfb: a folder of 200,000 empty files on the single-file page, beside jiaoyan-cli report of the same files"
many200k="$work/jiaoyan-bench-200k"
if [ ! -d "$many200k" ] || [ "$(find "$many200k" -type f | wc -l)" -ne 200000 ]; then
  rm -rf "$many200k" && mkdir -p "$many200k"
  (cd "$many200k" && seq -f "f%06g" 0 199999 | xargs touch)
fi
for i in 1 2 3; do
  xvfb-run -a env QT_QPA_PLATFORM=xcb /usr/bin/time -v build-bench/bench/window_bench "$many200k" 2>&1 |
    grep -E "drop-to-report|Maximum resident|Elapsed"
  # 200,000 names exceed the default argument space: the stack limit raises it.
  (ulimit -s unlimited && cd "$many200k" && /usr/bin/time -v "$absCli" report f* 2>&1 >/dev/null |
    grep -E "Maximum resident|Elapsed")
done

echo "== The signatures of a list beside gpgv on the same files: one signature, 100, and a file packed with 2,000"
sigs="$work/jiaoyan-bench-signatures"
rm -rf "$sigs" && mkdir -p "$sigs" && mkdir -m 700 "$sigs/home"
gpg --homedir "$sigs/home" --batch --pinentry-mode loopback --passphrase '' --quiet \
  --quick-gen-key 'Publisher <publisher@example.invalid>' ed25519 sign never
gpg --homedir "$sigs/home" --export > "$sigs/key.gpg"
for n in 1 100 2000; do
  mkdir -p "$sigs/x$n" && printf abc > "$sigs/x$n/a"
  echo "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  a" > "$sigs/x$n/SHA256SUMS"
  gpg --homedir "$sigs/home" --batch --quiet --yes --detach-sign --output "$sigs/one.gpg" "$sigs/x$n/SHA256SUMS"
  for i in $(seq "$n"); do cat "$sigs/one.gpg"; done > "$sigs/x$n/SHA256SUMS.gpg"
  gpgconf --homedir "$sigs/home" --kill all # the agent that signed
  # Past 100 signatures the list is refused (exit 1): -i keeps hyperfine going. The key
  # is in the home's keyring; with --keyring it is also imported from gpgv's key file.
  GNUPGHOME="$sigs/home" hyperfine -N -i --warmup 1 --runs "$([ "$n" -eq 2000 ] && echo 3 || echo 20)" \
    "$absCli verify $sigs/x$n/SHA256SUMS" \
    "$absCli verify --keyring $sigs/key.gpg $sigs/x$n/SHA256SUMS" \
    "gpgv --keyring $sigs/key.gpg $sigs/x$n/SHA256SUMS.gpg $sigs/x$n/SHA256SUMS"
done

echo "== A forger's folder beside a download: seven lists naming it, each with four files of 100 signatures"
forger="$sigs/forger"
rm -rf "$forger" && mkdir -p "$forger" && printf abc > "$forger/foo.iso"
echo "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad  foo.iso" > "$forger/SHA256SUMS"
gpg --homedir "$sigs/home" --batch --quiet --yes --detach-sign --output "$forger/SHA256SUMS.gpg" "$forger/SHA256SUMS"
gpg --homedir "$sigs/home" --batch --quiet --yes --textmode --detach-sign --output "$sigs/text.gpg" "$forger/SHA256SUMS"
gpgconf --homedir "$sigs/home" --kill all
for l in 1 2 3 4 5 6 7; do
  cp "$forger/SHA256SUMS" "$forger/A${l}SUMS"
  for ending in gpg sig sign asc; do
    { cat "$sigs/text.gpg"; for i in $(seq 99); do cat "$sigs/one.gpg"; done; } > "$forger/A${l}SUMS.$ending"
  done
done
# The check fails (exit 1) before GnuPG runs: -i keeps hyperfine going.
GNUPGHOME="$sigs/home" hyperfine -N -i --warmup 1 --runs 10 \
  "$absCli check $forger/foo.iso" \
  "gpgv --keyring $sigs/key.gpg $forger/SHA256SUMS.gpg $forger/SHA256SUMS"
