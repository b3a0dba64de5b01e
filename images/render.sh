#!/bin/sh
# Renders the hand-written SVG icon sources to the 48x48 PNGs that
# resources.qrc compiles in. The PNGs are committed, so the build itself
# never needs rsvg-convert; rerun this after editing a source.
#   images/render.sh            render all icons
#   images/render.sh SHEET.png  also write a preview sheet (ImageMagick):
#                               every icon at 24, 32 and 48 px on the
#                               tool-bar grey, scaled up 2x
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
size=48

command -v rsvg-convert >/dev/null 2>&1 || {
    echo "render.sh: rsvg-convert not found (Debian package librsvg2-bin)" >&2
    exit 1
}

render_dir() {  # <source dir> <output dir>
    for svg in "$1"/*.svg; do
        name=$(basename "$svg" .svg)
        rsvg-convert -w "$size" -h "$size" -f png -o "$2/$name.png" "$svg"
        echo "$2/$name.png"
    done
}

render_dir "$here/src" "$here/images"
render_dir "$root/qttrans/src" "$root/qttrans/lang"

if [ $# -ge 1 ]; then
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    for png in "$here"/images/*.png "$root"/qttrans/lang/*.png; do
        name=$(basename "$png" .png)
        for px in 24 32 48; do
            convert "$png" -filter Triangle -resize ${px}x${px} \
                -background 'rgb(234,234,234)' -gravity center -extent 52x52 \
                "$tmp/${name}_$px.png"
        done
    done
    montage "$tmp"/*_24.png "$tmp"/*_32.png "$tmp"/*_48.png \
        -tile 23x3 -geometry +2+2 -background 'rgb(234,234,234)' miff:- |
        convert - -filter point -resize 200% "$1"
    echo "$1"
fi
