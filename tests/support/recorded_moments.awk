# The recorded moments of a session that went title, F1, a deal, a claim of
# 2, the results, F10, the farewell, F10: the time of F1, then `before`
# seconds before the first 2, the first F10 and the second, when each
# screen stood settled. For the tests that watch such a recording.
#   awk -v before=SECONDS -f recorded_moments.awk RECORDING
/^at / { t = $2 }
/^press F1$/ && !f1++ { f1t = t }
/^press 2$/ && !c++ { m[1] = t }
/^press F10$/ { m[2 + g++] = t }
END { printf "%s %s %s %s", f1t, m[1] - before, m[2] - before, m[3] - before }
