// Start-up and page rules (being built).
int main() { return 0; }
