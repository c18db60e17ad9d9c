namespace UIDemo
{
}
