-- The demo's permanent vehicle cards: three issued cards of the transport
-- type bound to the book's vehicles (two valid, one of them with a code of
-- the high bit, one expired), and a free
-- card of the type the list leaves out.
-- Format: a statement ends with a line that holds only "@".

insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, H_ADDR, LEVEL_KD, CLI_KIND, LOST_KD, DATE_KD, BLOCK, FIRM_ID) values (gen_id(G_CLITAB_N, 1), 3400101, '0033E1A5', 'Т0101', 'Т0101', 'А123ВС', 'ООО "Монтажстрой"', 'Смирнов Павел Игоревич', 'Монтажстрой', 'КАМАЗ', 'Основная', 'Договор 12/24', 3, 6, '0', '2026-01-10 09:00', 0, 1)
@
insert into CLI_EXPIRE (CLI_N, EXPDATETIME) select N, '2027-12-31' from CLITAB where CODE = 3400101
@
update AUTO_BOOK set CLI_N = (select N from CLITAB where CODE = 3400101) where NUM = 'А123ВС'
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, JOB, H_PHONE, LEVEL_KD, CLI_KIND, LOST_KD, DATE_KD, BLOCK, FIRM_ID) values (gen_id(G_CLITAB_N, 1), 3400102, '0033E1A6', 'Т0102', 'Т0102', 'В777ОР', 'Орлов Д.А.', 'Орлов Денис Андреевич', 'ВАЗ', 'Склад', 32, 6, '0', '2024-05-20 14:30', 0, 1)
@
insert into CLI_EXPIRE (CLI_N, EXPDATETIME) select N, '2025-05-20' from CLITAB where CODE = 3400102
@
update AUTO_BOOK set CLI_N = (select N from CLITAB where CODE = 3400102) where NUM = 'В777ОР'
@
-- A card whose code has the high bit set (hex A1B2C3D4, stored negative).
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, S_NAME, M_NAME, DEPAR, JOB, H_PHONE, LEVEL_KD, CLI_KIND, LOST_KD, DATE_KD, BLOCK, FIRM_ID) values (gen_id(G_CLITAB_N, 1), -1582119980, 'A1B2C3D4', 'Т0104', 'Т0104', 'М432КН', 'ООО "Монтажстрой"', 'Зайцев Игорь Петрович', 'Монтажстрой', 'КАМАЗ', 'Основная', 3, 6, '0', '2026-02-02 08:15', 0, 1)
@
insert into CLI_EXPIRE (CLI_N, EXPDATETIME) select N, '2027-12-31' from CLITAB where CODE = -1582119980
@
update AUTO_BOOK set CLI_N = (select N from CLITAB where CODE = -1582119980) where NUM = 'М432КН'
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, CELLPOSITION, F_NAME, LEVEL_KD, CLI_KIND, LOST_KD, DATE_KD, BLOCK, FIRM_ID) values (gen_id(G_CLITAB_N, 1), 3400103, '0033E1A7', 'Т0103', 'Т0103', 'Свободная карта', 32, 6, '0', '2000-01-01', 0, 1)
@
-- Two free cards to issue in the editor by a typed code ("Ручной ввод",
-- dec 3380101 or 3380102).
insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, LOST_KD, DATE_KD, BLOCK, FIRM_ID) values (gen_id(G_CLITAB_N, 1), 3380101, '00339385', 'Свободная карта', 32, '0', '2000-01-01', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, F_NAME, LEVEL_KD, LOST_KD, DATE_KD, BLOCK, FIRM_ID) values (gen_id(G_CLITAB_N, 1), 3380102, '00339386', 'Свободная карта', 32, '0', '2000-01-01', 0, 1)
@
