#!/usr/bin/env bash
# tools/source-path.sh keeps its link to a clone whose path is not plain
# only in a folder that is the user's own, a real folder and writable by no
# one else: a folder planted as a symbolic link, or one that others can
# write in, is refused with a line, and the next folder is used (the
# user's cache folder first, then the shared one that stands for /var/tmp);
# with neither, the clone's own path, with a line.
#
#   source-path-test.sh tools/source-path.sh
set -uo pipefail
script=$1

# A plain place for the folders (a TMPDIR whose path is not plain would
# leave them unused for that alone).
base=${TMPDIR:-/tmp}
[[ $base =~ ^/[A-Za-z0-9/._+,:~%=@-]*$ ]] || base=/tmp
scratch=$(mktemp -d "$base/source-path-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
clone="$scratch/a dev's clone"
mkdir -p "$clone/tools"
cp "$script" "$clone/tools/source-path.sh"

# How a folder is found: made by the script (none), the user's own with
# mode 755 (own), a link to a folder of the user's (link), or writable by
# the group (group) or by everyone (open).
prepare()
{
    local folder=$1 how=$2
    case $how in
    own) mkdir -p "$folder" && chmod 755 "$folder" ;;
    link) mkdir -p "$(dirname "$folder")" "$scratch/planted" && ln -s "$scratch/planted" "$folder" ;;
    group) mkdir -p "$folder" && chmod 775 "$folder" ;;
    open) mkdir -p "$folder" && chmod 777 "$folder" ;;
    esac
}

failures=0
# The cache folder, the shared folder, where the link is expected: in the
# cache folder, in the shared one, or none (the clone's own path).
while read -r cache_how shared_how expected; do
    case_name="cache $cache_how, shared $shared_how"
    rm -rf "$scratch/cache" "$scratch/shared" "$scratch/planted"
    mkdir -p "$scratch/shared"
    cache_folder=$scratch/cache/palovex/sources
    shared_folder=$scratch/shared/palovex-sources-$(id -u)
    prepare "$cache_folder" "$cache_how"
    prepare "$shared_folder" "$shared_how"
    printed=$(XDG_CACHE_HOME="$scratch/cache" PALOVEX_SHARED_TMP="$scratch/shared" \
        bash "$clone/tools/source-path.sh" 2>"$scratch/errors")
    case $expected in
    cache) want_folder=$cache_folder ;;
    shared) want_folder=$shared_folder ;;
    none) want_folder= ;;
    esac
    if [[ -n $want_folder ]]; then
        if [[ $(dirname "$printed") != "$want_folder" || $(readlink "$printed") != "$clone" ]]; then
            echo "FAIL ($case_name): printed $printed, not a link to the clone in $want_folder"
            failures=$((failures + 1))
        fi
    elif [[ $printed != "$clone" ]] || ! grep -q "cannot make a link" "$scratch/errors"; then
        echo "FAIL ($case_name): printed $printed and said: $(cat "$scratch/errors")"
        failures=$((failures + 1))
    fi
    # Each folder refused is named.
    for refused in "cache:$cache_how:$cache_folder" "shared:$shared_how:$shared_folder"; do
        IFS=: read -r which how folder <<<"$refused"
        if [[ $how == @(link|group|open) ]] && ! grep -qF "not keeping the link in $folder" "$scratch/errors"; then
            echo "FAIL ($case_name): the $which folder was not named as refused: $(cat "$scratch/errors")"
            failures=$((failures + 1))
        fi
    done
    if [[ -n $(ls -A "$scratch/planted" 2>/dev/null) ]]; then
        echo "FAIL ($case_name): a link was put in the planted link's folder"
        failures=$((failures + 1))
    fi
done <<'CASES'
none none cache
own none cache
link none shared
group none shared
open none shared
link own shared
link link none
open open none
open group none
CASES

[[ $failures -eq 0 ]] && echo "PASS"
exit $((failures > 0))
