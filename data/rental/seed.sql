-- A little starting data for the lookup lists, card types and pledge kinds.
INSERT INTO cdtype (cdtype) VALUES ('VCD'), ('DVD'), ('CD');
INSERT INTO cdsort (cdsort) VALUES ('动作片'), ('喜剧片'), ('爱情片'), ('科幻片'), ('动画片'), ('连续剧');
INSERT INTO cdorigin (cdorigin) VALUES ('国产'), ('港台'), ('欧美'), ('日韩');
INSERT INTO cashpledge (cashpledge) VALUES ('现金'), ('身份证'), ('学生证');
INSERT INTO cdmark (cdmark, number) VALUES ('V', 1), ('D', 1);
INSERT INTO cardset (cardtype, daylimit, numberlimit, carnumber, cash) VALUES
    ('月卡', 30, 20, 'A', 30.00),
    ('季卡', 90, 60, 'B', 80.00),
    ('年卡', 365, 300, 'C', 280.00);
