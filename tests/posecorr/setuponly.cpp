// A program that sets up corrections only, as the file mixer does: the ctest
// posecorr.SetUpPullsInNoReaderOrWriter looks for the reader and the writer in it.
#include "posecorr/posecorr.h"

int main()
{
    posecnvsetup(0);
    posetwistaxisfill();
    posetwistaxislines(0);
    return 0;
}
