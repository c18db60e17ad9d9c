// Process entry; filled in with the shell's start-up.
int main()
{
    return 0;
}
