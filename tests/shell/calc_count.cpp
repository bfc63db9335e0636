// Counts the trajectory computations: the linker routes every call of
// try_calc_trajlist made from outside the computation (the editor's
// recomputation, whoever asks for it: the shell or the editor) through this
// wrapper, which forwards to the real computation.
#include "compute/compute.h"
#include "shell_fixture.h"

extern "C" calc_report __real__Z17try_calc_trajlistP8trajlistiiiiiiddd(trajlist*, int, int, int, int, int, int,
                                                                       double, double, double);

extern "C" calc_report __wrap__Z17try_calc_trajlistP8trajlistiiiiiiddd(trajlist* traj, int start_code,
                                                                       int end_code, int cont_type, int bi_option,
                                                                       int tri_option, int n_option, double c1n1,
                                                                       double cmuc, double cliss)
{
    ++g_calcs;
    return __real__Z17try_calc_trajlistP8trajlistiiiiiiddd(traj, start_code, end_code, cont_type, bi_option,
                                                           tri_option, n_option, c1n1, cmuc, cliss);
}
