#!/usr/bin/env bash
# Prints the path the build reads this clone through.
#
# Ninja reads the compiler's dependency files, and its reader takes a path
# apart at an apostrophe, a quote and the like: built through such a path,
# every object would depend on files that do not exist, so everything would
# be built again on every make and no changed header would be noticed. A
# clone whose path holds any character but letters, digits, non-ASCII
# letters and / . _ + , : ~ % = @ - is built through a symbolic link with a
# plain path instead: CMake and the compilers keep the link's path, so every
# path the build writes is plain. The link is kept in the user's cache
# folder (XDG_CACHE_HOME, else ~/.cache), or in /var/tmp when that folder's
# own path is not plain or cannot be made, or is not the user's own folder
# that only the user can write in; its name comes from the clone's path, so
# the build finds the same link every time, and it is made again when it
# was removed.
#
#   tools/source-path.sh     (prints the clone's own path when it is plain)
set -euo pipefail
clone=$(cd "$(dirname "$0")/.." && pwd -P)

plain()
{
    local LC_ALL=C
    [[ $1 == /* && $1 != *[!A-Za-z0-9/._+,:~%=@$'\x80'-$'\xff'-]* ]]
}

if plain "$clone"; then
    printf '%s\n' "$clone"
    exit 0
fi

# A folder the link may be kept in: a folder, not a link to one, the
# user's own and writable by no one else, so that no one else can put a
# link of theirs in it or have it be another folder (in /var/tmp another
# user could have made it first, or planted a link by its name).
own_folder()
{
    local why=
    if [[ -L $1 ]]; then
        why="is a symbolic link"
    elif [[ ! -d $1 ]]; then
        why="is not a folder"
    elif [[ ! -O $1 ]]; then
        why="belongs to another user"
    elif (( 8#$(stat -c %a "$1") & 8#022 )); then
        why="can be written by other users"
    fi
    [[ -z $why ]] && return 0
    echo "tools/source-path.sh: not keeping the link in $1: it $why" >&2
    return 1
}

cache=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
# PALOVEX_SHARED_TMP stands for /var/tmp in the script's own test.
shared=${PALOVEX_SHARED_TMP:-/var/tmp}
name=$(basename "$clone" | LC_ALL=C tr -c 'A-Za-z0-9._\n-' '_')-$(printf '%s' "$clone" | cksum | cut -d ' ' -f 1)
for folder in "${cache:+$cache/palovex/sources}" "$shared/palovex-sources-$(id -u)"; do
    [[ -n $folder ]] && plain "$folder" || continue
    [[ -e $folder || -L $folder ]] || mkdir -p -m 755 "$folder" 2>/dev/null || continue
    own_folder "$folder" || continue
    link=$folder/$name
    if [[ $(readlink "$link") == "$clone" ]] || ln -sfn "$clone" "$link" 2>/dev/null; then
        printf '%s\n' "$link"
        exit 0
    fi
done
echo "tools/source-path.sh: cannot make a link to $clone with a plain path; building through its own path, whose headers the build will not follow" >&2
printf '%s\n' "$clone"
