#!/usr/bin/env bash
# The Windows edition, cross-built here: installs what is missing (the
# MinGW-w64 compilers, and wine to run the programs), builds the libraries
# the game links from Debian's own source packages of the versions the
# Linux build uses, into a folder outside the clone that later runs reuse
# while those versions stay the same, then builds vurorudeva.exe and
# vurorudeva-replay.exe into build-windows/ and the zip a player unpacks.
#
#   windows.sh [--build-only] [--build-dir DIR]
#
# --build-only leaves wine out: it builds the programs and the zip only.
# --build-dir builds them into DIR instead of build-windows/.
# VURO_WINDOWS_ENET names the Debian version of ENet's source to build
# (Debian 13's by default, see below).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")"

usage="windows.sh [--build-only] [--build-dir DIR]"
build_only=false
build_dir=build-windows
while (($#)); do
  case $1 in
  --build-only) build_only=true ;;
  --build-dir)
    [ -n "${2:-}" ] || { echo "windows.sh: --build-dir needs a folder ($usage)" >&2 && exit 2; }
    build_dir=$2 && shift
    ;;
  *) echo "windows.sh: unknown option $1 ($usage)" >&2 && exit 2 ;;
  esac
  shift
done

host=x86_64-w64-mingw32
# The POSIX thread model: GCC 12's std::thread, std::mutex and the like exist
# for MinGW-w64 only with it (the win32 model has them from GCC 13 on).
packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 cmake make pkg-config dpkg-dev python3
  libsdl2-dev libfreetype-dev libpng-dev zlib1g-dev libenet-dev
  fonts-ipafont-gothic xfonts-shinonome)
# wine64 runs the 64-bit programs; wine gives it its usual name.
$build_only || packages+=(wine wine64)

# as_root COMMAND...: as root, through sudo when not root.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "windows.sh needs root for: $*; install sudo, or run it as root." >&2
    exit 1
  fi
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Each library by its Debian source package, and the binary package whose
# installed version the Linux build links.
declare -A source_of=([libsdl2-dev]=libsdl2 [libfreetype-dev]=freetype [libpng-dev]=libpng1.6
  [zlib1g-dev]=zlib)
libraries=(zlib1g-dev libpng-dev libfreetype-dev libsdl2-dev)

# ENet is the exception: Debian 12's archive no longer serves the source of
# its ENet 1.3.17, so the Windows edition takes Debian 13's 1.3.18, which
# speaks the same protocol (its changes are to sending speed, the MTU both
# sides agree on, checksum alignment and a socket option): a Windows game
# built on it plays a Linux game built on 1.3.17. It is found through
# Debian 13's own signed index of sources, never a written address.
enet_version=${VURO_WINDOWS_ENET:-1.3.18+ds-1}
enet_release=trixie

installed_version() { dpkg-query -W -f='${Version}' "$1"; }
without_epoch() { echo "${1#*:}"; }

# The libraries' folder is named by their versions and the compiler's, so
# that a change of any builds them anew beside the old.
key="gcc-$($host-gcc-posix -dumpversion)"
for library in "${libraries[@]}"; do
  key+="_${source_of[$library]}-$(without_epoch "$(installed_version "$library")")"
done
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vurorudeva-windows
libs=$cache/$key
prefix=$libs/prefix
# ENet in a folder of its own version inside the prefix, so that another
# version builds beside the other libraries instead of all of them anew.
enet=$prefix/enet-$enet_version

# A deb-src entry for each of the machine's own Debian sources, unless some
# source entry is there already.
add_source_entries() {
  grep -rqs '^[[:space:]]*\(Types:.*deb-src\|deb-src\)' /etc/apt/sources.list /etc/apt/sources.list.d/ && return
  local own=/etc/apt/sources.list.d/debian.sources
  [ -f "$own" ] || {
    echo "windows.sh: no $own to take Debian's source entries from; add deb-src entries by hand" >&2
    exit 1
  }
  echo "Adding Debian's source entries: /etc/apt/sources.list.d/debian-deb-src.sources"
  sed 's/^Types:.*/Types: deb-src/' "$own" | as_root tee /etc/apt/sources.list.d/debian-deb-src.sources >/dev/null
  as_root apt-get update -qq
}

# The source versions to build for a binary package, best first: its
# installed version, then, where the archive has moved on, the other sources
# of the same upstream version, newest first (later Debian revisions, with
# their fixes).
source_versions() {
  local binary=$1 wanted upstream
  wanted=$(installed_version "$binary")
  upstream=$(without_epoch "${wanted%-*}")
  apt-cache showsrc "${source_of[$binary]}" | sed -n 's/^Version: //p' | sort -u | while read -r version; do
    if [ "$version" = "$wanted" ]; then
      echo "0 $version"
    elif [ "$(without_epoch "${version%-*}")" = "$upstream" ]; then
      echo "1 $version"
    fi
  done | sort -k1,1n -k2,2Vr | cut -d' ' -f2
}

# fetch BINARY: the library's source unpacked, with Debian's patches, in
# $libs/source/SOURCE (the first of its versions that the archive gives);
# its copyright into the prefix's licences/.
fetch() {
  local binary=$1 name=${source_of[$1]} version folder=$libs/source/${source_of[$1]}
  for version in $(source_versions "$binary"); do
    rm -rf "$folder" && mkdir -p "$folder"
    if (cd "$folder" && apt-get source -qq "$name=$version" >/dev/null 2>"$folder.log"); then
      local tree
      tree=$(find "$folder" -mindepth 1 -maxdepth 1 -type d)
      mkdir -p "$prefix/licences"
      cp "$tree/debian/copyright" "$prefix/licences/$name.txt"
      echo "$tree"
      return
    fi
  done
  echo "windows.sh: Debian's archive gave no source of $name $(installed_version "$binary") or of its upstream version:" >&2
  grep -v unsandboxed "$folder.log" >&2 || true
  exit 1
}

# Every library static, so that the programs need no DLL beside them.
# Debian's zlib source leaves out the Windows makefiles: its configure
# script, told the compiler by CHOST, builds the static library alone.
build_zlib() {
  (cd "$1" && CHOST=$host ./configure --static --prefix="$prefix")
  make -C "$1" -j2 libz.a
  make -C "$1" install
}

configure_and_install() {
  local tree=$1
  shift
  (cd "$tree" && ./configure --host=$host --prefix="$prefix" --disable-shared --enable-static "$@")
  make -C "$tree" -j2
  make -C "$tree" install
}

build_libpng1.6() {
  CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" configure_and_install "$1"
}

# As Debian's own build: without bzip2 and HarfBuzz; brotli (WOFF2 only) and
# PNG glyphs (colour emoji only) are of no use to the game's fonts either.
build_freetype() {
  configure_and_install "$1" --with-zlib=yes --without-bzip2 --without-harfbuzz --without-brotli --without-png
}

build_libsdl2() {
  configure_and_install "$1"
  # The programs have main functions of their own, not SDL's, and the
  # console runner links SDL too: the game asks for the GUI subsystem itself.
  sed -i 's/ -Dmain=SDL_main//; s/ -lSDL2main//; s/ -mwindows//' "$prefix/lib/pkgconfig/sdl2.pc"
}

# ENet's few C files, compiled and archived: its makefiles build no static
# Windows library.
build_enet() {
  local tree=$1 source
  mkdir -p "$tree/objects" "$enet/include" "$enet/lib"
  for source in "$tree"/*.c; do
    $host-gcc-posix -O2 -I"$tree/include" -c "$source" -o "$tree/objects/$(basename "${source%.c}").o"
  done
  rm -f "$enet/lib/libenet.a"
  $host-ar rcs "$enet/lib/libenet.a" "$tree"/objects/*.o
  cp -r "$tree/include/enet" "$enet/include/"
}

# The apt of this script alone, in the cache, which knows Debian 13's
# sources and nothing else: the machine's own apt is left as it was.
debian13=$cache/debian-$enet_release-sources
debian13_apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$debian13/sources.list.d"
  -o Dir::State::Lists="$debian13/lists" -o Dir::Cache="$debian13/cache" -o APT::Sandbox::User=root)

# Its one entry: the machine's own Debian stanza (that of its release, not
# of its security updates), made a deb-src entry of Debian 13, so that the
# same mirror and keyring serve it.
write_debian13_entry() {
  local own=/etc/apt/sources.list.d/debian.sources codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$debian13/sources.list.d" "$debian13/lists/partial" "$debian13/cache/archives/partial"
  [ -f "$own" ] && awk -v RS= -v codename="$codename" \
    '$0 ~ "\nSuites:[^\n]*[[:space:]]" codename "([[:space:]]|$)" { print; exit }' "$own" |
    sed "s/^Types:.*/Types: deb-src/; s/^Suites:.*/Suites: $enet_release/" >"$debian13/sources.list.d/debian.sources"
  [ -s "$debian13/sources.list.d/debian.sources" ] || {
    echo "windows.sh: no stanza of $codename in $own to take Debian's mirror from" >&2
    return 1
  }
}

# fetch_enet: ENet's source of $enet_version unpacked in $libs/source/enet
# (with Debian's patches where the whole source package comes; else the
# upstream tarball alone, its SHA-256 checked against the signed index); its
# licence into the prefix's licences/.
fetch_enet() {
  local folder=$libs/source/enet tree uri file sha256
  rm -rf "$folder" && mkdir -p "$folder" "$prefix/licences"
  write_debian13_entry || return 1
  apt-get "${debian13_apt[@]}" update -qq >"$folder.log" 2>&1 || {
    cat "$folder.log" >&2
    return 1
  }
  if (cd "$folder" && apt-get "${debian13_apt[@]}" source -qq "enet=$enet_version" >/dev/null 2>>"$folder.log"); then
    tree=$(find "$folder" -mindepth 1 -maxdepth 1 -type d)
    cp "$tree/debian/copyright" "$prefix/licences/enet.txt" || return 1
    echo "$tree"
    return
  fi
  read -r uri file _ sha256 < <(apt-get "${debian13_apt[@]}" source --print-uris "enet=$enet_version" 2>>"$folder.log" |
    grep "^'.*\.orig\.tar\.[a-z0-9]*' " | tr -d "'") || {
    echo "windows.sh: Debian's index of $enet_release sources has no ENet $enet_version:" >&2
    grep -v unsandboxed "$folder.log" >&2 || true
    return 1
  }
  /usr/lib/apt/apt-helper "${debian13_apt[@]}" download-file "$uri" "$folder/$file" "$sha256" >>"$folder.log" 2>&1 || {
    echo "windows.sh: ENet's source $file did not come whole from Debian's archive:" >&2
    grep -v unsandboxed "$folder.log" >&2 || true
    return 1
  }
  tar -xf "$folder/$file" -C "$folder" || return 1
  tree=$(find "$folder" -mindepth 1 -maxdepth 1 -type d)
  cp "$tree/LICENSE" "$prefix/licences/enet.txt" || return 1
  echo "$tree"
}

# Where no ENet source comes, the Windows programs are built without online
# play: ENet's headers, Debian 12's from libenet-dev, let the rest of the
# network code build.
without_enet() {
  echo "windows.sh: no ENet $enet_version for Windows; the Windows edition is built without online play" >&2
  enet=$prefix/enet-headers-only
  mkdir -p "$enet/include"
  [ -d "$enet/include/enet" ] || cp -r /usr/include/enet "$enet/include/"
}

build_libraries() {
  add_source_entries
  local -x PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
  local library name tree
  for library in "${libraries[@]}"; do
    name=${source_of[$library]}
    [ -e "$prefix/.built-$name" ] && continue
    echo "Building $name for Windows in $libs (its log: $libs/$name.log)"
    tree=$(fetch "$library")
    "build_$name" "$tree" >"$libs/$name.log" 2>&1
    touch "$prefix/.built-$name"
    rm -rf "$libs/source/$name"
  done
  build_enet_once
}

# ENet, once for each version; without it when its source cannot be had.
build_enet_once() {
  [ -e "$enet/.built" ] && return
  echo "Building ENet $enet_version for Windows in $enet (its log: $libs/enet.log)"
  local tree
  tree=$(fetch_enet) || {
    without_enet
    return
  }
  build_enet "$tree" >"$libs/enet.log" 2>&1
  touch "$enet/.built"
  rm -rf "$libs/source/enet"
}

# The fonts the Linux build finds, with their licences, in the build's fonts/;
# copied with their times, so that the same fonts make no new zip.
copy_fonts() {
  local fonts=$build_dir/fonts outline
  mkdir -p "$fonts"
  outline=$(dpkg -L fonts-ipafont-gothic | grep '/ipag\.ttf$')
  cp -p "$outline" "$fonts/"
  for name in shnmk12 shnmk12b shnm6x12a shnm6x12ab shnm6x12r shnm6x12rb; do
    cp -p "$(dpkg -L xfonts-shinonome | grep "/$name\.pcf\.gz$")" "$fonts/"
  done
  cp -p /usr/share/doc/fonts-ipafont-gothic/copyright "$fonts/LICENSE-IPAGothic.txt"
  cp -p /usr/share/doc/xfonts-shinonome/copyright "$fonts/LICENSE-Shinonome.txt"
}

# Windows has no iconv: a Linux build of vuro_make_euc_jp_table (in
# the build's host-tool/) writes the EUC-JP codes this system's iconv
# gives, for the 12-dot font. The table is rewritten only when it changes,
# so that an unchanged one builds nothing again.
write_euc_jp_table() {
  local tool_dir=$build_dir/host-tool table=$build_dir/euc_jp_table.cpp
  cmake -S . -B "$tool_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$tool_dir" -j2 --target vuro_make_euc_jp_table
  "$tool_dir/vuro_make_euc_jp_table" "$table.new"
  if cmp -s "$table.new" "$table"; then
    rm "$table.new"
  else
    mv "$table.new" "$table"
  fi
}

# Built as the Linux build is (RelWithDebInfo: the same optimisation; the
# symbols are left out when linking).
build_programs() {
  copy_fonts
  write_euc_jp_table
  cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF -DVURO_WINDOWS_LIBRARIES="$prefix" -DVURO_WINDOWS_ENET="$enet" \
    -DVURO_EUC_JP_TABLE="$(realpath "$build_dir")/euc_jp_table.cpp" >/dev/null
  cmake --build "$build_dir" -j2
}

# The machine's other work goes first: the builds take the cores left.
renice -n 10 -p $$ >/dev/null
build_libraries
build_programs
# wine's prefix for the tests, made once.
if ! $build_only; then
  source tests/wine.sh
  start_wine
  stop_wine
fi
