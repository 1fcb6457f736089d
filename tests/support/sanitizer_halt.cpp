// Linked into the test programs that guard against undefined conversions: in a sanitizer
// build every undefined-behaviour report ends the program, also those of checks that the
// build lets go on (a float converted to an int out of range), so that the test fails
// instead of passing on whatever the conversion happened to give. Without the sanitizer
// runtime nothing reads these options.
extern "C" const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
