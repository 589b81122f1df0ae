/* The floor of a process start: a C program that only starts and ends. */
int main(void)
{
    return 0;
}
