// A shared object where a command looks for its credential module, as another build or another
// program may leave it there: without the module's entry, or with one that declines this version.
#ifdef VELTRANO_FOREIGN_ENTRY
extern "C" __attribute__((visibility("default"))) void* veltranoCredentialModule(int /*version*/) {
    return nullptr;
}
#endif

extern "C" __attribute__((visibility("default"))) int veltranoForeignModule() {
    return 0;
}
