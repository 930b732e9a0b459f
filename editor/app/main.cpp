// main.cpp -- placeholder entry while the frame is being written.
int main() { return 0; }
