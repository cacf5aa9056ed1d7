#!/bin/sh
# Signs an installer and writes the release manifest the update server
# publishes beside it.
#
#   release.sh -i <installer> -k <minisign secret key> -v <version> -u <installer URL>
#              [-n <release notes>] [-o <output folder>]
#
# Writes <installer>.minisig (the signature file) and latest.json (the
# platforms form, with the same package under both platform keys of this
# build) into the output folder (default: the installer's folder). minisign
# asks for the key's password unless the key was made without one.
set -eu

usage() {
  sed -n '5,6p' "$0" | sed 's/^# *//' >&2
  exit 2
}

installer="" key="" version="" url="" notes="" out=""
while getopts "i:k:v:u:n:o:" option; do
  case $option in
    i) installer=$OPTARG ;;
    k) key=$OPTARG ;;
    v) version=$OPTARG ;;
    u) url=$OPTARG ;;
    n) notes=$OPTARG ;;
    o) out=$OPTARG ;;
    *) usage ;;
  esac
done
[ -n "$installer" ] && [ -n "$key" ] && [ -n "$version" ] && [ -n "$url" ] || usage
[ -f "$installer" ] || { echo "release.sh: no installer at $installer" >&2; exit 1; }
[ -f "$key" ] || { echo "release.sh: no secret key at $key" >&2; exit 1; }
command -v minisign >/dev/null || { echo "release.sh: minisign is not installed" >&2; exit 1; }
[ -n "$out" ] || out=$(dirname "$installer")
mkdir -p "$out"

# A JSON string literal of the text: backslash, quote and control characters escaped.
json_string() {
  printf '%s' "$1" | od -An -v -tu1 | tr -s ' \n' '  ' | awk '
    BEGIN { printf "\"" }
    {
      for (i = 1; i <= NF; i++) {
        c = $i + 0
        if (c == 34) printf "\\\""
        else if (c == 92) printf "\\\\"
        else if (c < 32) printf "\\u%04x", c
        else printf "%c", c
      }
    }
    END { printf "\"" }'
}

signature_file="$out/$(basename "$installer").minisig"
minisign -S -s "$key" -m "$installer" -x "$signature_file" \
  -t "$(basename "$installer") $version"
signature=$(base64 -w0 "$signature_file")
date=$(date -u +%Y-%m-%dT%H:%M:%SZ)

package="{\"url\": $(json_string "$url"), \"signature\": \"$signature\"}"
{
  printf '{\n'
  printf '  "version": %s,\n' "$(json_string "$version")"
  [ -z "$notes" ] || printf '  "notes": %s,\n' "$(json_string "$notes")"
  printf '  "pub_date": "%s",\n' "$date"
  printf '  "platforms": {\n'
  printf '    "windows-x86_64-nsis": %s,\n' "$package"
  printf '    "windows-x86_64": %s\n' "$package"
  printf '  }\n}\n'
} > "$out/latest.json"
echo "release.sh: wrote $signature_file and $out/latest.json"
