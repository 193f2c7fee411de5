# marrow-perft --diff: each case runs the tool once and checks its exit code and the texts its
# report must hold (several separated by "|"). Arguments are separated by "|" as well.
set(perft_diff_check ${CMAKE_SOURCE_DIR}/perft/CheckPerftFailure.cmake)
function(perft_diff_case name arguments exit_code texts)
  add_test(NAME perft_diff_${name}
           COMMAND ${CMAKE_COMMAND} -DPERFT_TOOL=$<TARGET_FILE:marrow-perft> "-DPERFT_ARGS=--diff|${arguments}"
                   -DEXPECTED_EXIT=${exit_code} "-DEXPECTED_TEXT=${texts}" -P ${perft_diff_check})
endfunction()

set(fault $<TARGET_FILE:perft-fault-engine>)
set(kiwipete "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1")
set(position3 "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")
set(position4 "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1")

# Planted faults: the first position whose move list differs, its path and the move.
perft_diff_case(finds_en_passant_out_of_a_pin "${fault} --fault ep-pin|--depth|5|${position3}" 1
  "over UCI|  a5a6: Marrow 59028, the other program 59438 (depth 5)|First difference after a5a6 h4g3 a6a5 c7c5 (4 plies), depth 1:|Position: 8/8/3p4/KPp4r/1R3p2/6k1/4P1P1/8 w - c6 0 3|Moves the other program has and Marrow has not: b5c6 (1)|Moves Marrow has and the other program has not: none")
perft_diff_case(finds_castling_through_check "${fault} --fault castle-check|--protocol|perftree|--depth|4|${kiwipete}" 1
  "over perftree|First difference after e5d7 (1 ply), depth 3:|Position: r3k2r/p1pNqpb1/bn2pnp1/3P4/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1|Moves the other program has and Marrow has not: e8g8 (1985)|Moves Marrow has and the other program has not: none")
perft_diff_case(finds_knight_promotions_counted_twice "${fault} --fault knight-twice|--depth|4|${position4}" 1
  "First difference after c4c5 (1 ply), depth 3:|Position: r3k2r/Pppp1ppp/1b3nbN/nPP5/BB2P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1|Moves the other program has and Marrow has not: b2a1n (1276, listed twice) b2b1n (1274, listed twice)")
# Gote passes with its pawn while the gold climbs to 5c; P*5b then mates. The drop must be the
# last ply: a mated side has no moves, so an illegal mate adds nothing deeper.
perft_diff_case(finds_a_pawn_drop_mate "${fault} --fault drop-mate|--variant|shogi|--depth|4|3nkn3/9/8p/4G4/9/9/9/9/4K4 w P 1" 1
  "over USI|First difference after 1c1d 5d5c 1d1e (3 plies), depth 1:|Position: 3nkn3/9/4G4/9/8p/9/9/9/4K4 b P 4|Moves the other program has and Marrow has not: P*5b (1)")
perft_diff_case(finds_a_crazyhouse_pawn_on_the_last_rank
  "${fault} --fault drop-last-rank --variant crazyhouse|--protocol|perftree|--variant|crazyhouse|--depth|4|rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR[p] w KQkq - 0 1" 1
  "over perftree|First difference after d2d3 (1 ply), depth 3:|Position: rnbqkb1r/pppppppp/5n2/8/8/3P4/PPP1PPPP/RNBQKBNR[p] b KQkq - 0 1|Moves the other program has and Marrow has not: P@g8 (538)")
# The other program as the reference: the same node, found in its order.
perft_diff_case(reverse_finds_en_passant_out_of_a_pin "${fault} --fault ep-pin|--reverse|--depth|5|${position3}" 1
  "Marrow with the other program (the reference)|Moves the other program has and Marrow has not: b5c6 (1)")
perft_diff_case(agrees_with_an_engine_without_fault "${fault}|--depth|4|${kiwipete}" 0 "No difference: 4085603 nodes at depth 4.")
perft_diff_case(agrees_with_a_script_without_fault "${fault} --variant shogi|--protocol|perftree|--variant|shogi|--depth|3|startpos" 0
  "No difference: 25470 nodes at depth 3.")
perft_diff_case(stops_at_the_node_limit "${fault} --fault ep-pin|--max-nodes|100000|--depth|5|${position3}" 2
  "Stopped by --max-nodes 100000 after")

# Programs that cannot be compared with: a clear message and exit 2 within the timeout.
perft_diff_case(reports_a_program_that_exits_at_once "sh -c 'exit 3'|--timeout|5|startpos" 2
  "The other program (run as a perftree script: it ended instead of answering 'uci') exited with code 3 after 'sh -c 'exit 3' 5 \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\" \"\"'; it printed nothing")
perft_diff_case(reports_a_program_that_never_answers "sleep 60|--timeout|2|startpos" 2 "did not answer 'uci' within 2 s; it printed nothing")
perft_diff_case(reports_a_program_that_prints_garbage
  "sh -c 'while read l\; do case $l in uci) echo uciok\;\; isready) echo readyok\;\; go*) echo \"%%% ??\"\;\; esac\; done'|--timeout|5|startpos" 2
  "with a line that is no move count: '%%% ??'")
# A program that keeps printing counts but never finishes: the timeout holds for the whole answer.
perft_diff_case(reports_a_program_that_never_finishes_an_answer
  "sh -c 'while read l\; do case $l in uci) echo uciok\;\; isready) echo readyok\;\; go*) while :\; do echo a2a3: 1\; sleep 0.2\; done\;\; esac\; done'|--timeout|2|startpos" 2
  "did not answer 'go perft 5' after 'position startpos' within 2 s\; it printed:|  a2a3: 1")
perft_diff_case(reports_a_program_that_crashes
  "sh -c 'while read l\; do case $l in uci) echo uciok\;\; isready) echo readyok\;\; go*) kill -SEGV $$\;\; esac\; done'|--timeout|5|startpos" 2
  "was killed by signal 11")
perft_diff_case(reports_moves_in_another_notation "${fault} --notation dashed|--timeout|5|--depth|2|startpos" 2
  "The other program's move 'd2-d3' (answering 'go perft 2' after 'position startpos') is no move text of chess: it writes moves in another notation")
perft_diff_case(refuses_a_game_whose_rules_differ "${fault}|--variant|horde|startpos" 2
  "Marrow's horde is not the other programs' horde: its first-rank pawns may double-step there, never here.")
perft_diff_case(refuses_a_game_the_other_program_lacks "${fault}|--variant|atomic|startpos" 2
  "does not offer atomic among the values of its UCI_Variant option.")

# Stockfish and Fairy-Stockfish (Debian's packages, scripts/install-deps.sh): no difference
# on positions where they play by the same rules.
find_program(STOCKFISH stockfish PATHS /usr/games)
find_program(FAIRY_STOCKFISH fairy-stockfish PATHS /usr/games)
set(start "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
perft_diff_case(stockfish_start "${STOCKFISH}|--depth|5|startpos" 0 "No difference: 4865609 nodes at depth 5.")
perft_diff_case(stockfish_kiwipete "${STOCKFISH}|--depth|4|${kiwipete}" 0 "No difference: 4085603 nodes at depth 4.")
perft_diff_case(stockfish_chess960 "${STOCKFISH}|--variant|chess960|--depth|4|bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1" 0
  "No difference: 201143 nodes at depth 4.")
set(fsf_cases
  "chess|4|startpos|197281"
  "chess|4|${kiwipete}|4085603"
  "chess960|4|bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1|201143"
  "shuffle|4|bbqknnrr/pppppppp/8/8/8/8/PPPPPPPP/BBQKNNRR w Gg - 0 1|201358"
  "random256|4|rnbqkbnr/8/pppppppp/8/8/PPPPPPPP/8/RNBQKBNR w HAha - 0 1|273939"
  "nocastle|4|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1|197281"
  "giveaway|4|startpos|153299"
  "3Check|4|startpos|197281"
  "kingOfTheHill|4|startpos|197281"
  "racingKings|4|8/8/8/8/8/8/krbnNBRK/qrbnNBRQ w - - 0 1|296242"
  "crazyhouse|4|startpos|197281"
  "crazyhouse|3|rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR[Pp] w KQkq - 0 1|87069"
  "shogi|3|startpos|25470"
  "minishogi|4|startpos|35401"
  "dobutsushogi|6|startpos|14011"
  # Pieces in hand: the position and the drops go over in Fairy-Stockfish's animal letters.
  "dobutsushogi|4|2k/K2/1r1/1B1 b Pp 1|3260")
# A rule that differs, asked for all the same: the first-rank double steps are named.
perft_diff_case(fairy_stockfish_names_horde_double_steps
  "${FAIRY_STOCKFISH}|--variant|horde|--variant-as|horde|--depth|3|rnbqkbnr/pppppppp/8/8/8/8/P7/PPPPPPPP w kq - 0 1" 1
  "First difference at the given position, depth 3:|Moves the other program has and Marrow has not: b1b3 (300) c1c3 (300) d1d3 (300) e1e3 (300) f1f3 (300) g1g3 (300) h1h3 (300)|Moves Marrow has and the other program has not: none")
foreach(fsf_case IN LISTS fsf_cases)
  string(REPLACE "|" ";" parts "${fsf_case}")
  list(GET parts 0 variant)
  list(GET parts 1 depth)
  list(GET parts 2 position)
  list(GET parts 3 nodes)
  string(MAKE_C_IDENTIFIER "${variant}_${depth}_${position}" id)
  string(SUBSTRING "${id}" 0 40 id)
  perft_diff_case(fairy_stockfish_${id} "${FAIRY_STOCKFISH}|--variant|${variant}|--depth|${depth}|${position}" 0
    "No difference: ${nodes} nodes at depth ${depth}.")
endforeach()
