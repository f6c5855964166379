#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with (jxrlib writes JPEG XR and is
# found through pkg-config; Qt's own translations for its dialogs in the window's languages; Xvfb,
# openbox and xdotool drive the real window in the tests; Pillow,
# ImageMagick, oiiotool and JxrDecApp read the output formats back; GNU parallel runs shards side by
# side); only what is missing.
# Run as root on Debian 12. Extra package names may be given as arguments.
set -euo pipefail

packages=(cmake g++ make pkg-config libfreeimage-dev libjxr-dev libwebp-dev qt6-base-dev
          libfontconfig-dev fonts-liberation fonts-dejavu-core libarchive-dev libgtest-dev groff-base
          man-db appstream desktop-file-utils qt6-translations-l10n xvfb xauth openbox xdotool python3
          python3-pil imagemagick openimageio-tools libjxr-tools parallel "$@")

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
