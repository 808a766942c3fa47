# shellcheck shell=bash
# The caches the scripts keep outside the tree (Qt and GoogleTest for Windows, the Wine prefix,
# ScanDeck Live's downloads and images). An entry is made under the cache's lock in a folder of
# its own beside it and renamed into place only once it is complete and checked, so that neither
# a build that stops half-way nor two builds at once can leave a half-made entry that a later
# run takes for a good one. Needs common.sh.

# Takes the lock file $1 (made if missing) for the rest of the script; waits while another
# holds it.
cache_lock() {
    local lock=$1 fd
    mkdir -p "$(dirname "$lock")"
    exec {fd}>"$lock"
    flock "$fd"
}

# Prints a new empty folder beside entry $1, on the same file system, for building it.
cache_work_folder() {
    local entry=$1
    mkdir -p "$(dirname "$entry")"
    mktemp -d "$(dirname "$entry")/.$(basename "$entry").work.XXXXXX"
}

# Puts folder or file $1 in place as entry $2 by renaming it, replacing an older entry $2.
cache_publish() {
    local made=$1 entry=$2 old
    if [[ -e "$entry" ]]; then
        old=$(cache_work_folder "$entry")
        mv -T "$entry" "$old/entry"
        mv -T "$made" "$entry"
        rm -rf "$old"
    else
        mv -T "$made" "$entry"
    fi
}

# Removes what builds that stopped half-way left beside the entries of folder $1. Only under the
# cache's lock: a running build's work folder looks the same.
cache_remove_leftovers() {
    find "$1" -mindepth 1 -maxdepth 1 -name '.*.work.*' -exec rm -rf {} +
}

# Fails when an entry of cache folder $1 was made by another user or may be written by one (a
# file planted there could reach what is built from the cache). Entries below the folders $2...
# (file system trees kept in the cache, whose /tmp is world-writable as it must be) may also
# belong to that tree's own system accounts (uid 1-999 in its etc/passwd) and may be writable by
# others: the cache's own mode 0700 keeps everyone else out of them. Makes the cache 0700.
cache_check_private() {
    local folder=$1 me found="" tree prune=()
    shift
    me=$(id -u)
    [[ -O "$folder" ]] || fail "the cache $folder belongs to another user; remove it"
    for tree in "$@"; do
        prune+=(-path "$tree" -prune -o)
    done
    found=$(find "$folder" "${prune[@]}" \( ! -user "$me" -o \( ! -type l -perm /022 \) \) -print -quit)
    for tree in "$@"; do
        [[ -z "$found" && -d "$tree" ]] || continue
        local owners=("!" -user "$me") uid
        while read -r uid; do
            owners+=("!" -user "$uid")
        done < <(awk -F: '$3 >= 1 && $3 <= 999 { print $3 }' "$tree/etc/passwd" 2>/dev/null)
        found=$(find "$tree" "${owners[@]}" -print -quit)
    done
    [[ -z "$found" ]] ||
        fail "the cache $folder holds $found, which another user made or may write; remove the cache"
    chmod 0700 "$folder"
}
