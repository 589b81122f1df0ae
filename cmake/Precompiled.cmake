# Precompiled headers: the heavy headers most translation units include,
# compiled once per build and reused by every library (lunavy_pch) and every
# test executable (lunavy_test_pch). Only outside headers go in, so editing a
# project header never rebuilds them.

set(LUNAVY_PCH_HEADERS
  <algorithm> <any> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string>
  <unordered_map> <utility> <vector>
  <nlohmann/json.hpp>)

function(lunavy_use_pch target)
  if(LUNAVY_PCH)
    if(NOT TARGET lunavy_pch)
      add_library(lunavy_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
      target_link_libraries(lunavy_pch PRIVATE nlohmann_json::nlohmann_json)
      target_precompile_headers(lunavy_pch PRIVATE ${LUNAVY_PCH_HEADERS})
    endif()
    target_precompile_headers(${target} REUSE_FROM lunavy_pch)
  endif()
endfunction()

function(lunavy_use_test_pch target)
  if(LUNAVY_PCH)
    if(NOT TARGET lunavy_test_pch)
      add_library(lunavy_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
      target_link_libraries(lunavy_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
      target_precompile_headers(lunavy_test_pch PRIVATE ${LUNAVY_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    endif()
    target_precompile_headers(${target} REUSE_FROM lunavy_test_pch)
  endif()
endfunction()
