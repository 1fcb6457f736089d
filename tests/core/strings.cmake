# Tests of the shared string helpers, container templates and small maths; they link
# the string helpers directly, without the engine library.
orvex_add_test(test_strings SOURCES test_strings.cpp ${CMAKE_SOURCE_DIR}/core/nstring.cpp)
orvex_add_test(test_containers SOURCES test_containers.cpp ${CMAKE_SOURCE_DIR}/core/nstring.cpp)
orvex_add_test(test_maths SOURCES test_maths.cpp)
# The rule of numbers in text that engine and application read their files by.
orvex_add_test(test_text_numbers SOURCES test_text_numbers.cpp ${CMAKE_SOURCE_DIR}/core/ntextnumber.cpp)
orvex_add_test(test_source_number_reads SOURCES test_source_number_reads.cpp)
target_compile_definitions(test_source_number_reads PRIVATE ORVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# Every spelling of a number through every reader of the rule, generated.
orvex_add_test(test_number_forms SOURCES test_number_forms.cpp ${CMAKE_SOURCE_DIR}/core/ntextnumber.cpp)
