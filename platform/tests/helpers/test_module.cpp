// A module for the loader tests. Built twice with different values: both copies export the
// same names, and each must keep calling its own when both are loaded.
extern "C" int module_value() {
    return TEST_MODULE_VALUE;
}

extern "C" int module_value_through_call() {
    return module_value() * 10;
}
