// Entry point of korvath-bridge. The application shell replaces this stub.
int main() { return 0; }
