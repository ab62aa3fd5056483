// Program entry of OrvaneTC and Orvane. The processor check has already run (it is an early
// static constructor); the engine start-up follows it here.

int main(int, char**)
{
    return 0;
}
