// A module with nothing but fixture resources and one symbol to find it by.
extern "C" __attribute__((visibility("default"))) int FixtureAddress() {
    return 0;
}
