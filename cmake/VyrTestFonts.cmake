include_guard(GLOBAL)
# The tests' own fontconfig set-up: the DejaVu faces scripts/setup installs and nothing
# else, so no font installed on a machine changes what a test draws. ctest reads the
# script below before it starts any test and hands FONTCONFIG_FILE to all of them.
set(VYR_TEST_FONTS_DIR "${CMAKE_BINARY_DIR}/test-fonts")
set(VYR_TEST_FONT_FACES
  DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf
  DejaVuSerif.ttf DejaVuSerif-Bold.ttf)
set(VYR_TEST_FONT_SOURCE "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where the tests' DejaVu faces are installed")

file(REMOVE_RECURSE "${VYR_TEST_FONTS_DIR}/faces")
file(MAKE_DIRECTORY "${VYR_TEST_FONTS_DIR}/faces")
foreach(face ${VYR_TEST_FONT_FACES})
  if(NOT EXISTS "${VYR_TEST_FONT_SOURCE}/${face}")
    message(FATAL_ERROR "The tests draw text with ${VYR_TEST_FONT_SOURCE}/${face}: run scripts/setup")
  endif()
  file(CREATE_LINK "${VYR_TEST_FONT_SOURCE}/${face}" "${VYR_TEST_FONTS_DIR}/faces/${face}" SYMBOLIC)
endforeach()

# No include of the system's conf.d: the generic families are named here instead.
file(WRITE "${VYR_TEST_FONTS_DIR}/fonts.conf" "<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
  <dir>${VYR_TEST_FONTS_DIR}/faces</dir>
  <cachedir>${VYR_TEST_FONTS_DIR}/cache</cachedir>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
")
file(WRITE "${VYR_TEST_FONTS_DIR}/environment.cmake"
  "set(ENV{FONTCONFIG_FILE} \"${VYR_TEST_FONTS_DIR}/fonts.conf\")\nunset(ENV{FONTCONFIG_PATH})\n")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY TEST_INCLUDE_FILES "${VYR_TEST_FONTS_DIR}/environment.cmake")
