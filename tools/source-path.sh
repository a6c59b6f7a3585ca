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
# own path is not plain or cannot be made; its name comes from the clone's
# path, so the build finds the same link every time, and it is made again
# when it was removed.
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

cache=${XDG_CACHE_HOME:-${HOME:+$HOME/.cache}}
name=$(basename "$clone" | LC_ALL=C tr -c 'A-Za-z0-9._\n-' '_')-$(printf '%s' "$clone" | cksum | cut -d ' ' -f 1)
for folder in "${cache:+$cache/palovex/sources}" "/var/tmp/palovex-sources-$(id -u)"; do
    [[ -n $folder ]] && plain "$folder" || continue
    link=$folder/$name
    # The folder is this user's own (in /var/tmp another user could have
    # made it first), so no one else put a link in it.
    if [[ -O $folder && $(readlink "$link") == "$clone" ]] ||
        { mkdir -p -m 755 "$folder" && [[ -O $folder ]] && ln -sfn "$clone" "$link"; } 2>/dev/null; then
        printf '%s\n' "$link"
        exit 0
    fi
done
echo "tools/source-path.sh: cannot make a link to $clone with a plain path; building through its own path, whose headers the build will not follow" >&2
printf '%s\n' "$clone"
