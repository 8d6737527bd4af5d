# Reads product.txt, the one home of the product's version and maker, into KZ_VERSION,
# KZ_MAKER and KZ_MAKER_URL_DEFAULT. Included before project(), which takes the version.

set(KZ_PRODUCT_FILE "${CMAKE_CURRENT_LIST_DIR}/../product.txt")
get_filename_component(KZ_PRODUCT_FILE "${KZ_PRODUCT_FILE}" ABSOLUTE)
# An edited file reconfigures, so every generated copy follows it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KZ_PRODUCT_FILE}")

file(STRINGS "${KZ_PRODUCT_FILE}" kz_product_lines REGEX "^[a-z_]+=")
foreach(kz_line IN LISTS kz_product_lines)
  string(REGEX MATCH "^([a-z_]+)=(.*)$" kz_match "${kz_line}")
  set(kz_product_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
endforeach()

foreach(kz_key version maker maker_url)
  if(NOT DEFINED kz_product_${kz_key} OR kz_product_${kz_key} STREQUAL "")
    message(FATAL_ERROR "${KZ_PRODUCT_FILE}: '${kz_key}=' is missing or empty")
  endif()
endforeach()
# Three parts: the uninstall entry shows them, the version record and the manifest add ".0".
if(NOT kz_product_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "${KZ_PRODUCT_FILE}: version '${kz_product_version}' is not MAJOR.MINOR.PATCH")
endif()

set(KZ_VERSION "${kz_product_version}")
set(KZ_MAKER "${kz_product_maker}")
set(KZ_MAKER_URL_DEFAULT "${kz_product_maker_url}")
