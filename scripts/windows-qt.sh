#!/usr/bin/env bash
# Builds Qt's base module for 64-bit Windows once, from Debian's source package of the same Qt
# version as the host's, into a cache folder outside the tree. Prints the installed prefix as its
# last line. A later run reuses the build; it is made again only when it is missing or when its
# key changes: the source version, the compiler version or the options below. It is built under
# the cache's lock in a folder of its own and renamed into place only once it is installed and
# holds the libraries and plug-ins ScanDeck needs, so that a build stopped half-way leaves none.
#
#   scripts/windows-qt.sh
#
#   SCANDECK_WINDOWS_CACHE  the cache folder (default /var/cache/scandeck/windows)
#   SCANDECK_QT_JOBS        parallel compile jobs for Qt (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
# shellcheck source=lib/common.sh
source scripts/lib/common.sh
# shellcheck source=lib/cache.sh
source scripts/lib/cache.sh

cache=${SCANDECK_WINDOWS_CACHE:-/var/cache/scandeck/windows}
jobs=${SCANDECK_QT_JOBS:-$(nproc)}
mkdir -p "$cache"

# Only what ScanDeck uses: Core, Gui, Widgets and Test, the windows and offscreen platforms,
# the Vista and Fusion styles and the JPEG reader of the About box's picture. Everything else is
# off: on a two-core machine with a cold cache the build is the longest step of ./test.sh, and
# each module, widget and plug-in left out shortens it.
qt_options=(
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    # Optimised for size: the build takes 7 % less time than at Qt's -O2 and -O3, the libraries
    # are 11 % smaller, and the program's windows show no difference.
    -DFEATURE_optimize_size=ON
    # Modules.
    -DFEATURE_sql=OFF
    -DFEATURE_network=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_dbus=OFF
    # Graphics back-ends: the windows platform paints with GDI and the raster engine. The Direct2D
    # platform is a second copy of the windows platform; Qt 6.4 builds the DirectWrite 3 font
    # database only beside it.
    -DFEATURE_opengl=OFF
    -DINPUT_opengl=no
    -DFEATURE_opengl_dynamic=OFF
    -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_direct2d=OFF
    -DFEATURE_directwrite3=OFF
    # Debian's repacked source has no 3rdparty/wintab, which tablet events need on Windows.
    -DFEATURE_tabletevent=OFF
    # Documents and formats the program neither reads nor writes.
    -DFEATURE_pdf=OFF
    -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF
    -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
    -DFEATURE_movie=OFF
    -DFEATURE_mimetype=OFF
    -DFEATURE_timezone=OFF
    -DFEATURE_hijricalendar=OFF
    -DFEATURE_islamiccivilcalendar=OFF
    -DFEATURE_jalalicalendar=OFF
    -DFEATURE_sharedmemory=OFF
    -DFEATURE_systemsemaphore=OFF
    -DFEATURE_sessionmanager=OFF
    # Widgets that no window of the program uses (its forms do use style sheets).
    -DFEATURE_graphicsview=OFF
    -DFEATURE_graphicseffect=OFF
    -DFEATURE_mdiarea=OFF
    -DFEATURE_calendarwidget=OFF
    -DFEATURE_datetimeedit=OFF
    -DFEATURE_wizard=OFF
    -DFEATURE_colordialog=OFF
    -DFEATURE_fontdialog=OFF
    -DFEATURE_fontcombobox=OFF
    -DFEATURE_dial=OFF
    -DFEATURE_lcdnumber=OFF
    -DFEATURE_keysequenceedit=OFF
    -DFEATURE_columnview=OFF
    -DFEATURE_undocommand=OFF
    -DFEATURE_undogroup=OFF
    -DFEATURE_undostack=OFF
    -DFEATURE_undoview=OFF
    -DFEATURE_systemtrayicon=OFF
    -DFEATURE_splashscreen=OFF
    -DFEATURE_toolbox=OFF
    -DFEATURE_commandlinkbutton=OFF
    -DFEATURE_textbrowser=OFF
    -DFEATURE_syntaxhighlighter=OFF
    -DFEATURE_datawidgetmapper=OFF
    -DFEATURE_errormessage=OFF
    -DFEATURE_scroller=OFF
    -DFEATURE_gestures=OFF
    -DFEATURE_treewidget=OFF
    -DFEATURE_tablewidget=OFF
    -DFEATURE_listwidget=OFF
    -DFEATURE_style_fusion=ON
)

host_qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)
compiler_version=$(x86_64-w64-mingw32-g++-posix -dumpversion)
options_hash=$(printf '%s\n' "${qt_options[@]}" | cat - cmake/mingw-w64-x86_64.cmake |
    sha256sum | cut -c1-12)
key="qt6-base-${host_qt_version}-gcc${compiler_version}-${options_hash}"
prefix="$cache/$key"

cache_lock "$cache/qt.lock"

if [[ -f "$prefix/.complete" ]]; then
    echo "Qt for Windows: cached in $prefix" >&2
    echo "$prefix"
    exit 0
fi

# apt-get source through a private configuration: a deb-src list of the same Debian archive and
# lists of its own, so the system's sources and lists stay as they are.
apt_dir="$cache/apt"
codename=$(debian_codename)
# The archive is the host that this machine's apt uses for Debian; the security archive is on it too.
mirror=$(debian_mirror "$codename")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
security=${mirror%/*}/debian-security
mkdir -p "$apt_dir/lists/partial"
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] $mirror $codename main
deb-src [signed-by=$keyring] $mirror $codename-updates main
deb-src [signed-by=$keyring] $security $codename-security main
EOF
apt_options=(
    -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
    -o "Dir::Etc::sourceparts=-"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache::pkgcache="
    -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
)

cache_remove_leftovers "$cache"
work=$(cache_work_folder "$prefix")
trap 'rm -rf "$work"' EXIT

echo "== Qt for Windows: fetching the source of qt6-base $host_qt_version" >&2
apt-get "${apt_options[@]}" update -qq >&2
(cd "$work" && apt-get "${apt_options[@]}" source -qq "qt6-base=$host_qt_version" >&2)
qt_source=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
[[ -d "$qt_source" ]] || fail "apt-get source left no source folder in $work"

echo "== Qt for Windows: configuring (key $key)" >&2
cmake -G Ninja -S "$qt_source" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 40 "$work/configure.log" >&2
    exit 1
}

echo "== Qt for Windows: building with $jobs jobs" >&2
TIMEFORMAT="Qt for Windows built in %R s (CPU: %U s user, %S s system)"
time {
    cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1 || {
        tail -n 40 "$work/build.log" >&2
        exit 1
    }
    DESTDIR="$work/stage" cmake --install "$work/build" >"$work/install.log" 2>&1 || {
        tail -n 40 "$work/install.log" >&2
        exit 1
    }
}
# Installed for the prefix's own path, staged below the work folder until it is complete.
staged=$work/stage$prefix

# The installed qt.toolchain.cmake names the toolchain file by its path in this tree; a copy in the
# prefix keeps the build usable from any checkout.
cp cmake/mingw-w64-x86_64.cmake "$staged/mingw-w64-x86_64.cmake"
sed -i "s|$source_dir/cmake/mingw-w64-x86_64.cmake|$prefix/mingw-w64-x86_64.cmake|g" \
    "$staged/lib/cmake/Qt6/qt.toolchain.cmake"
for part in bin/Qt6Core.dll bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/Qt6Test.dll \
    plugins/platforms/qwindows.dll plugins/platforms/qoffscreen.dll \
    lib/cmake/Qt6/qt.toolchain.cmake; do
    [[ -s "$staged/$part" ]] || fail "the Qt build installed no $part"
done
touch "$staged/.complete"
# Older builds are replaced, not kept beside the new one.
find "$cache" -maxdepth 1 -name 'qt6-base-*' ! -name "$key" -exec rm -rf {} +
cache_publish "$staged" "$prefix"
echo "$prefix"
