#!/usr/bin/env bash
# Fails when a C++ file includes from a room (top folder) its room may not use:
# a room includes only the rooms below it; inside core/ the same holds for
# its folders (floors). Prints each offending include as file:line and the
# rooms (or core's folders) the file's room (or folder) may use.
#
#   scripts/check-layers.sh [ROOT]    ROOT: the source tree (default: this repository)
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# The include prefixes each room may use, bottom up; "*" is any. printing
# bridges to the office and includes nothing of ours; firstrun is the first-run
# tool's library. The tools use the card office and what lies below it, never
# a subsystem's windows.
bottom="shared printing photo schema"
declare -A may=(
  [shared]="shared"
  [printing]="printing"
  [photo]="photo shared"
  [schema]="schema shared"
  [core]="core $bottom"
  [cards]="cards core $bottom"
  [passprint]="passprint cards core $bottom"
  [visitors]="visitors passprint cards core $bottom"
  [vehicles]="vehicles visitors passprint cards core $bottom"
  [employees]="employees vehicles visitors passprint cards core $bottom"
  [reports]="reports employees vehicles visitors passprint cards core $bottom"
  [firstrun]="*"
  [apps]="*"
  [tools]="tools cards core $bottom"
  [updater]="*"
  [bench]="*"
  [tests]="*"
)

# Inside tools/ every tool is a room of its own: tools/X includes only
# tools/X and the tools' shared libraries, the folders below that several
# tools build on (sheetimport: what both import tools share). A tool never
# includes another tool.
tool_libraries="sheetimport"

# Inside core/ every folder is a floor, bottom up: the data modules with the
# card code and the organisation tree; the base (the application object and
# its error reporter, the tool start, the menu as data, the book windows'
# pieces); the report kit; the journal; the card change; the organisation
# books; the factors; the card reader; the operators; the main window on top.
# A floor includes only itself and the floors below it.
declare -A core_may=(
  [data]="data"
  [base]="base data"
  [office]="office base data"
  [journal]="journal office base data"
  [cardchange]="cardchange journal office base data"
  [org]="org cardchange journal office base data"
  [params]="params org cardchange journal office base data"
  [reader]="reader params org cardchange journal office base data"
  [operators]="operators reader params org cardchange journal office base data"
  [mainwindow]="mainwindow operators reader params org cardchange journal office base data"
)

# Every folder the build enters is a room and needs its row.
status=0
for dir in */; do
  dir=${dir%/}
  if [[ -f $dir/CMakeLists.txt && -z ${may[$dir]+set} ]]; then
    echo "$dir: a room without a row in the table of scripts/check-layers.sh" >&2
    status=1
  fi
done

# Every folder of core that holds C++ files is a floor and needs its row.
for dir in core/*/; do
  [[ -d $dir ]] || continue
  dir=${dir%/}
  if [[ -z ${core_may[${dir#core/}]+set} ]] &&
    [[ -n $(find "$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
      -o -name '*.cxx' -o -name '*.inl' \) -print -quit) ]]; then
    echo "$dir: a folder of core without a row in the table of scripts/check-layers.sh" >&2
    status=1
  fi
done

core_table=""
for floor in "${!core_may[@]}"; do
  core_table+="$floor=${core_may[$floor]};"
done

table=""
rooms=()
for room in "${!may[@]}"; do
  table+="$room=${may[$room]};"
  [[ -d $room ]] && rooms+=("$room")
done
((${#rooms[@]})) || { echo "no rooms under $(pwd)" >&2; exit 1; }

mapfile -t files < <(find "${rooms[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \
  -o -name '*.cc' -o -name '*.cxx' -o -name '*.inl' \) | LC_ALL=C sort)
((${#files[@]})) || exit $status

# First input: every file of the tree, so that a quoted include is looked up
# beside its file before the root, as the compiler does.
awk -v table="$table" -v coreTable="$core_table" -v toolLibraries=" $tool_libraries " '
# The folder of path below the room top; empty for a file of top itself.
function folderBelow(path, top) {
    path = substr(path, length(top) + 2)
    return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : ""
}
# Reads "name=a b;..." into allowed[name] (" a b ") and shown[name]
# ("prefix" before each of a and b).
function readTable(t, allowed, shown, prefix,    rows, n, i, eq, name, names, m, j) {
    n = split(t, rows, ";")
    for (i = 1; i <= n; i++) {
        if (rows[i] == "")
            continue
        eq = index(rows[i], "=")
        name = substr(rows[i], 1, eq - 1)
        allowed[name] = " " substr(rows[i], eq + 1) " "
        m = split(substr(rows[i], eq + 1), names, " ")
        shown[name] = ""
        for (j = 1; j <= m; j++)
            shown[name] = shown[name] (j > 1 ? " " : "") prefix names[j]
    }
}
function normalize(path,    parts, n, i, out, k) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
        if (parts[i] == "" || parts[i] == ".")
            continue
        if (parts[i] == "..") {
            if (k == 0)
                return ""  # outside the tree
            k--
            continue
        }
        out[++k] = parts[i]
    }
    path = ""
    for (i = 1; i <= k; i++)
        path = path (i > 1 ? "/" : "") out[i]
    return path
}
BEGIN {
    readTable(table, allowed, shown, "")
    readTable(coreTable, floorAllowed, floorShown, "core/")
    n = split(toolLibraries, libs, " ")
    for (i = 1; i <= n; i++)
        toolsShown = toolsShown " tools/" libs[i]
    bad = 0
}
NR == FNR { present[$0] = 1; next }
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    line = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*/, "", line)
    quoted = substr(line, 1, 1) == "\""
    inc = substr(line, 2)
    sub(quoted ? "\".*" : ">.*", "", inc)
    own = FILENAME
    sub(/\/.*/, "", own)
    target = ""
    if (quoted) {
        dir = FILENAME
        sub(/\/[^\/]*$/, "", dir)
        beside = normalize(dir "/" inc)
        if (beside in present)
            target = beside
    }
    if (target == "")
        target = normalize(inc)
    if (target == "" || index(target, "/") == 0)
        next
    room = target
    sub(/\/.*/, "", room)
    if (own == "tools" && room == "tools") {
        mine = folderBelow(FILENAME, "tools")
        theirs = folderBelow(target, "tools")
        if (theirs != "" && theirs != mine && !index(toolLibraries, " " theirs " ")) {
            printf "%s:%d: #include %s%s%s: tools/%s may include only itself and%s\n", FILENAME, FNR,
                (quoted ? "\"" : "<"), inc, (quoted ? "\"" : ">"), mine, toolsShown > "/dev/stderr"
            bad++
        }
        next
    }
    if (own == "core" && room == "core") {
        mine = folderBelow(FILENAME, "core")
        theirs = folderBelow(target, "core")
        if (mine in floorAllowed && theirs in floorAllowed && !index(floorAllowed[mine], " " theirs " ")) {
            printf "%s:%d: #include %s%s%s: core/%s may include only %s\n", FILENAME, FNR,
                (quoted ? "\"" : "<"), inc, (quoted ? "\"" : ">"), mine, floorShown[mine] > "/dev/stderr"
            bad++
        }
        next
    }
    if (!(room in allowed) || room == own || allowed[own] ~ / \* / || index(allowed[own], " " room " "))
        next
    printf "%s:%d: #include %s%s%s: %s may include only %s\n", FILENAME, FNR, (quoted ? "\"" : "<"), inc,
        (quoted ? "\"" : ">"), own, shown[own] > "/dev/stderr"
    bad++
}
END {
    if (bad) {
        printf "%d include(s) from rooms their room (or floors their floor of core) may not use.\n", bad > "/dev/stderr"
        exit 1
    }
}
' <(printf '%s\n' "${files[@]}") "${files[@]}" || status=1
exit $status
