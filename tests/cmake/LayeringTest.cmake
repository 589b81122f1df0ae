# cmake -DSOURCE_DIR=<checkout> -P LayeringTest.cmake
# The layering check over small dependency graphs: what it lets through and
cmake_minimum_required(VERSION 3.20)
# what it refuses, with the advice it gives.
include(${SOURCE_DIR}/cmake/Layering.cmake)

# expect(<name> <should-fail> <text-the-error-holds> <library>...)
function(expect name should_fail holds)
  lunavy_layering_errors(errors ${ARGN})
  if(should_fail AND NOT errors)
    message(SEND_ERROR "${name}: the check let it through")
  elseif(NOT should_fail AND errors)
    message(SEND_ERROR "${name}: refused: ${errors}")
  elseif(should_fail AND NOT errors MATCHES "${holds}")
    message(SEND_ERROR "${name}: the error does not say \"${holds}\": ${errors}")
  endif()
endfunction()

# The project as it is meant to be.
set(LUNAVY_DEPS_foundation platform_core)
set(LUNAVY_DEPS_circles_records foundation)
set(LUNAVY_DEPS_impressions_records foundation)
set(LUNAVY_DEPS_news_records impressions_records foundation)
set(LUNAVY_DEPS_circles foundation circles_records impressions_records)
set(LUNAVY_DEPS_chat foundation)
set(LUNAVY_DEPS_home foundation news_records circles_records)
set(LUNAVY_DEPS_shell foundation circles chat home)
expect("layered" FALSE "" platform_core foundation circles_records impressions_records news_records circles chat home shell)

# A feature that links another feature.
set(LUNAVY_DEPS_home foundation circles)
expect("feature links feature" TRUE "'home' links the feature library 'circles' \\(home -> circles\\).*screen routes"
       foundation circles home)

# ... or reaches it through a records library.
set(LUNAVY_DEPS_news_records foundation chat)
set(LUNAVY_DEPS_home foundation news_records)
expect("feature reaches a feature through records" TRUE "home -> news_records -> chat" foundation chat news_records home)

# A records library that links a feature.
expect("records links feature" TRUE "records library 'news_records' links the feature library 'chat'.*records/"
       foundation chat news_records)

# A cycle between records does not hang the check, and every fault is reported.
set(LUNAVY_DEPS_circles_records news_records)
set(LUNAVY_DEPS_news_records circles_records profile)
set(LUNAVY_DEPS_profile foundation)
expect("cycle" TRUE "'circles_records' links the feature library 'profile'.*'news_records' links the feature library 'profile'"
       foundation profile circles_records news_records)
