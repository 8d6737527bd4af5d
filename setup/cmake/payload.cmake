# The embedded game archive, the ZIP reader over zlib, the files generated from
# product.txt (product.h, the manifest, the version record) and the program's
# resources, with the checks that they agree. Included at the end of the main
# CMakeLists.txt, after the targets kzcore, kz_unit_tests and KipraZunto_Kurulum.

get_filename_component(KZ_SETUP_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
get_filename_component(KZ_GAME_DIR_DEFAULT "${KZ_SETUP_DIR}/../uygulama" ABSOLUTE)
set(KZ_GAME_DIR "${KZ_GAME_DIR_DEFAULT}" CACHE PATH "The game folder packed into the program")

# Build settings: the maker's details that the program shows or records. The defaults come
# from product.txt (read by product.cmake before project()).
set(KZ_MAKER_URL "${KZ_MAKER_URL_DEFAULT}" CACHE STRING
    "Maker's web address: version record Comments, uninstall entry links")
set(KZ_LEGAL_COPYRIGHT "© 2026 ${KZ_MAKER}. Tüm hakları saklıdır." CACHE STRING
    "Maker's legal notice with the year, for the version record")
set(KZ_VERSION_COMMENTS "" CACHE STRING
    "Comments of the version record; empty means the maker's web address")
if(KZ_VERSION_COMMENTS STREQUAL "")
  set(KZ_VERSION_COMMENTS "${KZ_MAKER_URL}")
endif()
# The domain alone, for texts that show the address without its scheme.
string(REGEX REPLACE "^[a-zA-Z]+://" "" KZ_MAKER_DOMAIN "${KZ_MAKER_URL}")
string(REGEX REPLACE "/.*$" "" KZ_MAKER_DOMAIN "${KZ_MAKER_DOMAIN}")
# Four parts where Windows wants them: the version record and the manifest.
set(KZ_VERSION4 "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(KZ_VERSION4_RC "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# ---- the payload: uygulama/ zipped, then compiled in as a byte array
# CONFIGURE_DEPENDS re-globs on every build, so an added or removed game file
# rebuilds the archive as a changed one does.
file(GLOB_RECURSE KZ_GAME_FILES CONFIGURE_DEPENDS "${KZ_GAME_DIR}/*")
set(KZ_PAYLOAD_ZIP "${CMAKE_CURRENT_BINARY_DIR}/payload.zip")
set(KZ_PAYLOAD_CPP "${CMAKE_CURRENT_BINARY_DIR}/payload.cpp")
add_custom_command(
  OUTPUT "${KZ_PAYLOAD_ZIP}"
  COMMAND Python3::Interpreter "${KZ_SETUP_DIR}/tools/mkpayload.py" "${KZ_GAME_DIR}" "${KZ_PAYLOAD_ZIP}"
  DEPENDS ${KZ_GAME_FILES} "${KZ_SETUP_DIR}/tools/mkpayload.py"
  COMMENT "Oyun arşivi oluşturuluyor (uygulama/)"
  VERBATIM)
add_custom_command(
  OUTPUT "${KZ_PAYLOAD_CPP}"
  COMMAND Python3::Interpreter "${KZ_SETUP_DIR}/tools/bin2cpp.py" "${KZ_PAYLOAD_ZIP}" "${KZ_PAYLOAD_CPP}"
  DEPENDS "${KZ_PAYLOAD_ZIP}" "${KZ_SETUP_DIR}/tools/bin2cpp.py"
  VERBATIM)

target_sources(kzcore PRIVATE "${KZ_SETUP_DIR}/src/zip.cpp" "${KZ_PAYLOAD_CPP}")
target_include_directories(kzcore PUBLIC "${KZ_SETUP_DIR}/src")

# ---- the product's version and maker as C++ string literals, for the program and its tests
foreach(v KZ_VERSION KZ_MAKER KZ_MAKER_URL KZ_MAKER_DOMAIN)
  string(REPLACE "\\" "\\\\" ${v}_C "${${v}}")
  string(REPLACE "\"" "\\\"" ${v}_C "${${v}_C}")
endforeach()
set(KZ_GENERATED_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
configure_file("${KZ_SETUP_DIR}/src/product.h.in" "${KZ_GENERATED_DIR}/product.h" @ONLY)
target_include_directories(kzcore PUBLIC "${KZ_GENERATED_DIR}")
# The manifest, made on both sides so the native tests can compare it too.
set(KZ_MANIFEST_FILE "${CMAKE_CURRENT_BINARY_DIR}/KipraZunto.manifest")
configure_file("${KZ_SETUP_DIR}/res/KipraZunto.manifest.in" "${KZ_MANIFEST_FILE}" @ONLY)
# What check_product.py compares with product.txt on both sides.
set(KZ_PRODUCT_CHECK
  "${KZ_SETUP_DIR}/tools/check_product.py" "${KZ_PRODUCT_FILE}"
  --version "${PROJECT_VERSION}" --maker "${KZ_MAKER}" --maker-url "${KZ_MAKER_URL}"
  --game "${KZ_GAME_DIR}" --header "${KZ_GENERATED_DIR}/product.h" --manifest "${KZ_MANIFEST_FILE}")

# ---- zlib: the archive is inflated and checked with it
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # Linked statically so the program needs no DLL that Windows lacks; the
  # import library beside it would pull in zlib1.dll.
  find_path(KZ_ZLIB_INCLUDE zlib.h REQUIRED)
  find_library(KZ_ZLIB_STATIC NAMES libz.a REQUIRED)
  target_include_directories(kzcore PUBLIC "${KZ_ZLIB_INCLUDE}")
  target_link_libraries(kzcore PUBLIC "${KZ_ZLIB_STATIC}")
else()
  find_package(ZLIB REQUIRED)
  target_link_libraries(kzcore PUBLIC ZLIB::ZLIB)
endif()

# ---- unit tests
if(TARGET kz_unit_tests)
  target_sources(kz_unit_tests PRIVATE "${KZ_SETUP_DIR}/tests/zip_test.cpp")
  target_compile_definitions(kz_unit_tests PRIVATE
    KZ_GAME_DIR="${KZ_GAME_DIR}"
    KZ_PYTHON="${Python3_EXECUTABLE}"
    KZ_MKPAYLOAD="${KZ_SETUP_DIR}/tools/mkpayload.py")
  # The copies of the version and the maker agree with product.txt, and the check that says
  # so notices a copy that differs.
  add_test(NAME Product.CopiesAgreeWithProductFile
           COMMAND Python3::Interpreter ${KZ_PRODUCT_CHECK})
  add_test(NAME Product.CheckFindsEachDifferingCopy
           COMMAND Python3::Interpreter "${KZ_SETUP_DIR}/tests/check_product_test.py")
endif()

# ---- resources of the Windows program
if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND TARGET KipraZunto_Kurulum)
  enable_language(RC)
  set(KZ_ICON_FILE "${KZ_GAME_DIR}/img/icon.ico")
  set(KZ_RC_FILE "${CMAKE_CURRENT_BINARY_DIR}/KipraZunto.rc")
  # Quotes and backslashes in a setting would end the .rc string early.
  foreach(v KZ_LEGAL_COPYRIGHT KZ_VERSION_COMMENTS KZ_MAKER)
    string(REPLACE "\\" "\\\\" ${v}_RC "${${v}}")
    string(REPLACE "\"" "\"\"" ${v}_RC "${${v}_RC}")
  endforeach()
  configure_file("${KZ_SETUP_DIR}/res/KipraZunto.rc.in" "${KZ_RC_FILE}" @ONLY)
  target_sources(KipraZunto_Kurulum PRIVATE "${KZ_RC_FILE}")
  # windres reads the icon and the manifest itself; a changed file must relink.
  set_source_files_properties("${KZ_RC_FILE}" PROPERTIES
    OBJECT_DEPENDS "${KZ_ICON_FILE};${KZ_MANIFEST_FILE}")
endif()

# Every build of the program proves its resources: one icon group with the
# images of icon.ico, the manifest, and the version record with its strings; and
# that its version and maker are those of product.txt and of the game.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND TARGET KipraZunto_Kurulum)
  add_custom_command(TARGET KipraZunto_Kurulum POST_BUILD
    COMMAND Python3::Interpreter "${KZ_SETUP_DIR}/tools/check_resources.py"
            "$<TARGET_FILE:KipraZunto_Kurulum>" "${KZ_ICON_FILE}" "${KZ_MANIFEST_FILE}"
            --version "${PROJECT_VERSION}" --maker "${KZ_MAKER}"
            --legal "${KZ_LEGAL_COPYRIGHT}" --comments "${KZ_VERSION_COMMENTS}"
    COMMAND Python3::Interpreter ${KZ_PRODUCT_CHECK} --exe "$<TARGET_FILE:KipraZunto_Kurulum>"
    COMMENT "Program kaynakları denetleniyor"
    VERBATIM)
endif()
