#!/bin/sh
# Makes six ordinary inputs with ImageMagick (and rsvg-convert for the SVG),
# converts each with the options README's "From a real logo to good dots"
# gives, and draws the dots before and after as real-NAME-before.png and
# real-NAME.png in OUT.
# Usage: tools/real_logos.sh VFDCONV OUT
set -eu
case $1 in /*) vfdconv=$1 ;; *) vfdconv=$(pwd)/$1 ;; esac
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A dark anti-aliased logo on a transparent canvas with a wide margin.
convert -size 600x150 xc:none -font DejaVu-Sans-Bold -pointsize 120 -fill '#222244' -gravity center \
  -annotate +0+0 'ACME' transparent-logo.png
# Yellow letters on white.
convert -size 420x64 xc:white -font DejaVu-Sans-Bold -pointsize 52 -fill '#FFD700' -gravity center \
  -annotate +0+0 'SUNNY' yellow-logo.png
# A photo: a sky that darkens to the right, hills, a sun, and grain.
convert -size 200x800 gradient:'#f0e8d0'-'#202838' -rotate -90 -fill '#101010' \
  -draw 'polygon 0,200 120,110 210,150 330,70 470,160 560,120 800,190 800,200' \
  -fill '#fff8c0' -draw 'circle 620,60 620,25' -seed 27 -attenuate 0.3 +noise Gaussian photo.jpg
# A small white-on-black logo.
convert -size 64x12 xc:black -font DejaVu-Sans-Bold -pointsize 11 -fill white -gravity center \
  -annotate +0+0 'READY' small-logo.png
# An SVG badge in a transparent margin.
cat > badge.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200" viewBox="0 0 400 200">
  <rect x="60" y="60" width="280" height="64" rx="12" fill="#1b2a4a"/>
  <text x="200" y="108" font-family="DejaVu Sans" font-weight="bold" font-size="44" fill="#ffffff"
        text-anchor="middle">BADGE</text>
</svg>
SVG
# A GIF of a ball rolling past a word.
for i in 0 1 2 3 4 5 6 7; do
  x=$((20 + i * 50))
  convert -size 420x48 xc:black -fill white -draw "circle $x,24 $((x + 18)),24" -font DejaVu-Sans-Bold \
    -pointsize 30 -draw "text 160,36 'GO'" "frame$i.gif"
done
convert -delay 10 -loop 0 frame?.gif rolling.gif

# NAME, then the options README gives; without --frames an animation shows its first frame.
dots() {
  name=$1
  shift
  "$vfdconv" --quiet --preview -o "$out/real-${name%.*}-before.png" "$name"
  "$vfdconv" --quiet "$@" --preview -o "$out/real-${name%.*}.png" "$name"
}
dots transparent-logo.png --fit --invert=auto
dots yellow-logo.png --fit --invert=auto
dots photo.jpg --fill --dither atkinson
dots small-logo.png --center --background black
dots rolling.gif --frames --fit
convert -background none badge.svg png:- | "$vfdconv" --quiet --preview -o "$out/real-badge-before.png" -
convert -background none badge.svg png:- | "$vfdconv" --quiet --trim --fit --preview -o "$out/real-badge.png" -
