# The page in headless Chromium (tests/web/browser/page_test.mjs), run by `ctest --preset web`, which
# picks it by its label: the other tests this tree registers belong to the web-node build. It skips
# with one line when Chromium, the test's npm package (scripts/install-deps --web) or the page is
# missing; TOUCHDOWN_WEB_REQUIRED=1 (scripts/test --web, CI) makes that a failure.
find_program(TD_HOST_NODE NAMES node nodejs REQUIRED)
add_test(NAME web.browser.page
         COMMAND ${TD_HOST_NODE} ${CMAKE_SOURCE_DIR}/tests/web/browser/page_test.mjs
                 --page $<TARGET_FILE_DIR:touchdown-page> --golden ${CMAKE_SOURCE_DIR}/tests/golden
                 --out ${CMAKE_BINARY_DIR}/golden-out)
# 77: page_test.mjs's skip. Software rendering takes most of the machine's cores: alone, it is
# no slower on two cores than beside other tests.
set_tests_properties(web.browser.page PROPERTIES SKIP_RETURN_CODE 77 LABELS browser TIMEOUT 600 RUN_SERIAL TRUE)
