// A module that needs a function nobody provides; binding at load must refuse it.
extern "C" int function_that_does_not_exist();

extern "C" int call_missing() {
    return function_that_does_not_exist();
}
