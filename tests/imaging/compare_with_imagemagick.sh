#!/usr/bin/env bash
# picture-info must report the same size and RGB pixel hash as ImageMagick for every 8-bit
# lossless fixture and for baseline and progressive JPEG files.
# usage: compare_with_imagemagick.sh PICTURE_INFO FIXTURES_DIR
set -euo pipefail
info=$1
cd "$2"

files=(
  bmp/mono1.bmp bmp/palette8.bmp bmp/rgb24.bmp bmp/rgba32.bmp bmp/rle8.bmp
  ico/cursor.cur ico/png_inside.ico
  jpeg/baseline_420.jpg jpeg/baseline_422.jpg jpeg/baseline_444.jpg jpeg/progressive.jpg
  jpeg/grey.jpg jpeg/grey_progressive.jpg jpeg/restart.jpg jpeg/arithmetic.jpg jpeg/rgb.jpg
  jpeg/cmyk_adobe.jpg jpeg/cmyk_plain.jpg jpeg/cmyk_ycck.jpg
  jpeg2000/grey.j2k jpeg2000/grey_alpha.j2k jpeg2000/rgb.j2k jpeg2000/rgba.j2k
  jpeg2000/subsampled.j2k jpeg2000/tiled.j2k
  png/grey1.png png/grey2.png png/grey2_adam7.png png/grey4.png png/grey8.png
  png/grey8_trns.png png/greyalpha8.png png/palette4_adam7.png png/palette8.png
  png/palette8_trns.png png/rgb8.png png/rgb8_adam7.png png/rgb8_trns.png png/rgba8.png
  tga/t2_24_bottom.tga tga/t2_24_top.tga tga/t2_24_right_to_left.tga tga/t2_32_bottom.tga
  tga/t2_32_top.tga tga/t10_24_bottom.tga tga/t10_24_top.tga tga/t10_32_bottom.tga
  tiff/bilevel_g4.tif tiff/grey.tif tiff/palette.tif tiff/rgb_none.tif tiff/rgb_lzw.tif
  tiff/rgb_lzw_predictor.tif tiff/rgb_deflate.tif tiff/rgb_packbits.tif tiff/rgb_planar.tif
  tiff/rgb_tiled.tif tiff/rgb_bigendian.tif tiff/rgb_multipage.tif tiff/rgba.tif
)

passed=0 failed=0
for f in "${files[@]}"; do
  ours=$("$info" "$f")
  # ImageMagick keeps TGA rows in stored order unless told to orient them.
  theirs="$f $(identify -format '%wx%h' "$f[0]") sha256:$(convert "$f[0]" -auto-orient -depth 8 rgb:- | sha256sum | cut -d' ' -f1)"
  if [ "$ours" = "$theirs" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "differs: $ours"
    echo "  ImageMagick: $theirs"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
