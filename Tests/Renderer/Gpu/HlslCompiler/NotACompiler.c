/* A shared library that is not the shader compiler: it loads, but has none of its entry points. */
int orvane_not_a_compiler(void)
{
    return 0;
}
