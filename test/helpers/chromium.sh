#!/bin/sh
# Chromium as the tests start it. Playwright passes one --disable-features list
# of its own, and a second such switch would replace that list instead of adding
# to it, so the features the tests also switch off are appended to it here.
#   WebUIOmniboxPopup, WebUIOmniboxAimPopup: the address bar's pop-up pages,
#   which Chromium renders in a process of its own at every start (about 1.5
#   CPU-seconds each time) and which a test window never shows.
for arg do
  shift
  case $arg in
    --disable-features=*) arg="$arg,WebUIOmniboxPopup,WebUIOmniboxAimPopup" ;;
  esac
  set -- "$@" "$arg"
done
# Which Chromium: the one browser.js names (its EXECUTABLE), passed down by launch.
exec "${KZ_CHROMIUM:?KZ_CHROMIUM must name the Chromium to start}" "$@"
