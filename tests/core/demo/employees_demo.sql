-- The demo's employees for the employee list: own staff and employees of an
-- outside organisation, a card of every status and one person on the black
-- list. Format: a statement ends with a line that holds only "@".
insert into AlienOrg (ORG_ID, NAME, DOORS) values (gen_id(GEN_AlienOrg, 1), 'ООО "Подрядчик"', x'03000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000')
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 5200101, '004F58E5', 'С1', 'Смирнова', 'Анна', 'Сергеевна', 3, 1, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 5200102, '004F58E6', 'С2', 'Кузнецов', 'Олег', 'Павлович', 32, 1, '0', 0, 1)
@
insert into CLITAB (N, CODE, NUM_KD, NUMBER_, F_NAME, S_NAME, M_NAME, LEVEL_KD, CLI_KIND, LOST_KD, BLOCK, FIRM_ID) values (0, 5200103, '004F58E7', 'О1', 'Волков', 'Денис', 'Игоревич', 2, 2, '0', 0, 1)
@
insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, DEPARTMENT_ID, PROFESSION_ID, TABN, CLI_KIND, W_PHONE, CLI_N, CARD_STS, GettingDATE)
  select gen_id(GEN_PERSONNEL, 1), '1', 'Смирнова', 'Анна', 'Сергеевна', 1, 7, 42, '1001', 1, '2-11-01', N, 1, '2024-02-01' from CLITAB where CODE = 5200101
@
insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, DEPARTMENT_ID, PROFESSION_ID, TABN, CLI_KIND, W_PHONE, CLI_N, CARD_STS, LEVEL_KD, GettingDATE)
  select gen_id(GEN_PERSONNEL, 1), '1', 'Кузнецов', 'Олег', 'Павлович', 1, 3, 41, '1002', 1, '2-11-02', N, 2, 4, '2023-11-15' from CLITAB where CODE = 5200102
@
insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, ORG_ID, JOB, NUM, CLI_KIND, M_PHONE, CLI_N, CARD_STS, GettingDATE)
  values (gen_id(GEN_PERSONNEL, 1), '0', 'Волков', 'Денис', 'Игоревич', 0, (select max(ORG_ID) from AlienOrg), 'Монтажник', 'П-17', 2, '+79001234567', (select N from CLITAB where CODE = 5200103), 3, '2024-03-10')
@
insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, DEPARTMENT_ID, PROFESSION_ID, TABN, CLI_KIND, CARD_STS, BLACK_LIST, P_NUM, P_ISSUED)
  values (gen_id(GEN_PERSONNEL, 1), '1', 'Морозов', 'Глеб', 'Андреевич', 2, 21, 43, '2001', 1, 0, '1', '45 06 123456', 'ОВД Южного района')
@
insert into BP_Black_List (DT, N_ORG, F_NAME, S_NAME, M_NAME, JOB, NickName, COMMENT, PASSPORT, USER_ID)
  select '2024-04-01', 'Швейный цех', F_NAME, S_NAME, M_NAME, 'Швея', 'admin', 'Нарушение пропускного режима', P_NUM || ' ' || P_ISSUED, USER_ID from PERSONNEL where TABN = '2001'
@
insert into PERSONNEL (USER_ID, INDICATION, F_NAME, S_NAME, M_NAME, PLANT_ID, ORG_ID, JOB, NUM, CLI_KIND, CARD_STS)
  values (gen_id(GEN_PERSONNEL, 1), '0', 'Лебедева', 'Ольга', 'Викторовна', 0, (select max(ORG_ID) from AlienOrg), 'Уборщица', 'П-18', 2, null)
@
-- Each card held so far (these people's and the defaults' holders') has
-- its issue date and its open card-issue period.
update PERSONNEL set GettingDATE = '2024-01-15' where CLI_N is not null and GettingDATE is null
@
insert into HIST_PCARD (HIST_ID, USER_ID, CLI_N, DATE_START, CARD_STS, FIO_OPER)
  select gen_id(GEN_HIST_PCARD, 1), USER_ID, CLI_N, GettingDATE, CARD_STS, 'Васильева Е.П.' from PERSONNEL where CLI_N is not null
@
