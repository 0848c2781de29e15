# Writes the page's service worker (web/sw.js) with the list of the page's files and a version
# made from their contents, so that any change to any of them is a new version.
# cmake -DPAGE=<page dir> -DTEMPLATE=<web/sw.js> "-DFILES=a;b;c" -P page-version.cmake
set(hashes "")
set(list "")
foreach(f IN LISTS FILES)
  file(SHA256 "${PAGE}/${f}" h)
  string(APPEND hashes "${f} ${h}\n")
  if(list)
    string(APPEND list ", ")
  endif()
  string(APPEND list "\"${f}\"")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 HH_WEB_VERSION)
set(HH_WEB_FILES "${list}")
configure_file("${TEMPLATE}" "${PAGE}/sw.js" @ONLY)
message(STATUS "web page version ${HH_WEB_VERSION}")
