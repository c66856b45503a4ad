// A program of the fixture product. It does nothing when run: the setup only copies it, and
// what matters is its version resource (product_version.rc.in), which decides whether a copy
// already on the machine is up to date.
int main() { return 0; }
