// The program of a layer's link check: it only has to link, so it does nothing.
int main()
{
    return 0;
}
